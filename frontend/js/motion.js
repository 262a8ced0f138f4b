// Tweens through the animation library. Without it the end state is applied at once, so the
// pages still work.
//
// While a tween drives an element, the element's style-sheet transitions are switched off:
// they would chase every frame the tween writes on the browser's own clock, smooth away the
// tween's curve (the card's elastic entry) and leave the element short of where the tween put
// it. The tweens themselves run on the page's clock (timers, animation frames, Date), so what
// shows at a page time is exactly what the tween says.

function library() {
  return window.gsap || null;
}

// Hands the element back to its style sheet.
function release(element) {
  if (element && element.style) element.style.removeProperty("transition");
}

// The tween's settings with the transitions held off from its start to its end or its kill.
function owning(element, vars) {
  if (element && element.style) element.style.setProperty("transition", "none");
  const { onComplete, onInterrupt } = vars;
  return {
    ...vars,
    onComplete: (...args) => {
      release(element);
      if (typeof onComplete === "function") onComplete(...args);
    },
    onInterrupt: (...args) => {
      release(element);
      if (typeof onInterrupt === "function") onInterrupt(...args);
    },
  };
}

export function killTweens(element) {
  const gsap = library();
  if (gsap && element) gsap.killTweensOf(element);
}

export function tweenTo(element, vars) {
  const gsap = library();
  if (gsap) return gsap.to(element, owning(element, vars));
  if (typeof vars.onComplete === "function") vars.onComplete();
  return null;
}

export function tweenFromTo(element, from, to) {
  const gsap = library();
  if (gsap) return gsap.fromTo(element, from, owning(element, to));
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
