// Tweens through the animation library. Without it the end state is applied at once, so the
// pages still work.

function library() {
  return window.gsap || null;
}

export function killTweens(element) {
  const gsap = library();
  if (gsap && element) gsap.killTweensOf(element);
}

export function tweenTo(element, vars) {
  const gsap = library();
  if (gsap) return gsap.to(element, vars);
  if (typeof vars.onComplete === "function") vars.onComplete();
  return null;
}

export function tweenFromTo(element, from, to) {
  const gsap = library();
  if (gsap) return gsap.fromTo(element, from, to);
  if (typeof to.onComplete === "function") to.onComplete();
  return null;
}

export function setStyle(element, vars) {
  const gsap = library();
  if (gsap) {
    gsap.set(element, vars);
  } else if (element && vars.opacity !== undefined) {
    element.style.opacity = String(vars.opacity);
  }
}
