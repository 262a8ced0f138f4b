// Pictures drawn once and stamped many times. A canvas that draws the same texts and shapes on
// every frame spends most of its script time setting fonts and styles and laying out text; a
// stamped picture costs one image draw. Pictures are kept by key; the cache starts over when it
// holds too many, and when a web font finishes loading (pictures drawn before it used a
// fallback font). Making a picture costs a canvas, so a frame makes only a few: a first frame
// with hundreds to make would stall; until its picture is there, a caller draws directly.

let measurer = null;

// The width of the text in the font, in canvas pixels.
export function textWidth(font, text) {
  if (!measurer) measurer = document.createElement("canvas").getContext("2d");
  measurer.font = font;
  return measurer.measureText(text).width;
}

// The smallest even whole number at least `size`, so a centred picture sits on whole pixels.
export function evenCeil(size) {
  const whole = Math.ceil(size);
  return whole % 2 === 0 ? whole : whole + 1;
}

// A width x height picture; paint(ctx, x, y) draws it around its centre (x, y). An image bitmap
// where the browser has off-screen canvases (drawn from without a copy of its source), else a
// canvas.
export function makeSprite(width, height, paint) {
  const w = evenCeil(width);
  const h = evenCeil(height);
  if (typeof OffscreenCanvas === "function") {
    const canvas = new OffscreenCanvas(w, h);
    const ctx = canvas.getContext("2d");
    if (ctx && typeof canvas.transferToImageBitmap === "function") {
      paint(ctx, w / 2, h / 2);
      return canvas.transferToImageBitmap();
    }
  }
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  paint(canvas.getContext("2d"), w / 2, h / 2);
  return canvas;
}

// Stamps the picture with its centre at (x, y), on whole pixels so it stays as sharp as drawn.
export function stampCentred(ctx, sprite, x, y) {
  ctx.drawImage(sprite, Math.round(x) - sprite.width / 2, Math.round(y) - sprite.height / 2);
}

export class SpriteCache {
  constructor(limit, madePerFrame) {
    this.limit = limit;
    this.madePerFrame = madePerFrame;
    this.madeLeft = madePerFrame;
    this.sprites = new Map();
    document.fonts?.addEventListener?.("loadingdone", () => this.sprites.clear());
  }

  get size() {
    return this.sprites.size;
  }

  // Called at the start of each frame: the frame's allowance of pictures to make.
  startFrame() {
    this.madeLeft = this.madePerFrame;
  }

  // The picture for the key, made by make() when missing; null when missing and this frame has
  // made its allowance.
  get(key, make) {
    let sprite = this.sprites.get(key);
    if (sprite === undefined) {
      if (this.madeLeft <= 0) return null;
      this.madeLeft -= 1;
      if (this.sprites.size >= this.limit) this.sprites.clear();
      sprite = make();
      this.sprites.set(key, sprite);
    }
    return sprite;
  }
}
