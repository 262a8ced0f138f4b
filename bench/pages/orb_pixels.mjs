// Fingerprints of what the render loop draws, to show that a change to the drawing code left
// every pixel as it was: the overlay's orb canvas in each presence state and the command
// center's orb and background canvases, each at frames 1-150 on the seeded page clock. Prints
// one line per canvas and state with a digest of its 150 frames; run it before and after a
// change and compare the output (with --frames, every frame's hash is printed too).
//
//   node bench/pages/orb_pixels.mjs [--frames] > pixels.txt
import { createHash } from "node:crypto";
import { launchBrowser, openPage, SIZES } from "../../tests/pages/harness/browser.mjs";

const FRAMES = 150;
const FRAME_MS = 16;
const PRESENCE_STATES = ["Sleeping", "Listening", "Thinking", "Speaking", "Working", "Monitoring"];
const perFrame = process.argv.includes("--frames");

// After each run of the controller's frame callback, a hash of each named canvas's pixels
// (FNV-1a over the RGBA words) is kept, so every frame is seen exactly as drawn.
const HASH_SCRIPT = (canvasIds) => `(() => {
  const ids = ${JSON.stringify(canvasIds)};
  const hashes = Object.fromEntries(ids.map((id) => [id, []]));
  Object.defineProperty(window, "__frameHashes", { value: hashes });
  const hashOf = (canvas) => {
    const words = new Uint32Array(canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data.buffer);
    let h = 0x811c9dc5;
    for (let i = 0; i < words.length; i += 1) h = Math.imul(h ^ words[i], 0x01000193) >>> 0;
    return canvas.width + "x" + canvas.height + ":" + h.toString(16).padStart(8, "0");
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((stamp) => {
    const result = callback(stamp);
    if (callback.name === "mainRenderLoop") {
      for (const id of ids) hashes[id].push(hashOf(document.getElementById(id)));
    }
    return result;
  });
})();`;

// Runs the page clock until each canvas has FRAMES hashes; returns them by canvas.
async function framesOf(run) {
  for (let guard = 0; guard < 4 * FRAMES; guard += 1) {
    const counts = await run.page.evaluate(() => Object.values(window.__frameHashes).map((list) => list.length));
    if (Math.min(...counts) >= FRAMES) break;
    await run.advance(FRAME_MS);
  }
  return run.page.evaluate((count) => {
    const out = {};
    for (const [id, list] of Object.entries(window.__frameHashes)) out[id] = list.slice(0, count);
    return out;
  }, FRAMES);
}

function report(label, hashes) {
  if (hashes.length < FRAMES) throw new Error(`${label}: only ${hashes.length} frames were drawn`);
  const digest = createHash("sha256").update(hashes.join("\n")).digest("hex").slice(0, 16);
  console.log(`${label.padEnd(32)} ${digest}`);
  if (perFrame) hashes.forEach((hash, i) => console.log(`  frame ${String(i + 1).padStart(3)} ${hash}`));
}

const browser = await launchBrowser();
try {
  for (const state of PRESENCE_STATES) {
    const overlay = await openPage(browser, { viewport: SIZES.bubble, seed: 42, initScripts: [HASH_SCRIPT(["orb-canvas"])] });
    await overlay.emit("presence-state-change", { state });
    const hashes = await framesOf(overlay);
    report(`overlay orb-canvas ${state}`, hashes["orb-canvas"]);
    await overlay.close();
  }
  const center = await openPage(browser, {
    path: "/command_center.html",
    viewport: SIZES.commandCenter,
    seed: 42,
    initScripts: [HASH_SCRIPT(["orb-canvas", "bg-canvas"])],
  });
  await center.page.mouse.move(700, 200);
  const hashes = await framesOf(center);
  report("command center orb-canvas", hashes["orb-canvas"]);
  report("command center bg-canvas", hashes["bg-canvas"]);
  await center.close();
} finally {
  await browser.close();
}
