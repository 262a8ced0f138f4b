// Script time of the pages' render loop per frame, over real animation frames in Chromium:
// the overlay in each presence state (target p95 <= 1 ms) and the command center with its
// background (target p95 <= 2 ms). VH_BENCH_SMALL=1 measures 60 frames instead of 600.
//
//   node bench/pages/render_loop_bench.mjs
import { launchBrowser, openPage, SIZES } from "../../tests/pages/harness/browser.mjs";

const FRAMES = process.env.VH_BENCH_SMALL === "1" ? 60 : 600;
const PRESENCE_STATES = ["Sleeping", "Listening", "Thinking", "Speaking", "Working", "Monitoring"];

// Times every run of the controller's frame callback.
const TIMER_SCRIPT = `(() => {
  const samples = [];
  Object.defineProperty(window, "__frameTimes", { value: samples });
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((stamp) => {
    if (callback.name !== "mainRenderLoop") return callback(stamp);
    const start = performance.now();
    callback(stamp);
    samples.push(performance.now() - start);
  });
})();`;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

async function measure(run) {
  await run.page.evaluate(() => window.__frameTimes.splice(0));
  await run.page.waitForFunction((count) => window.__frameTimes.length >= count, FRAMES, { timeout: 0, polling: 100 });
  const samples = (await run.page.evaluate((count) => window.__frameTimes.slice(0, count), FRAMES)).sort((a, b) => a - b);
  return { p50: percentile(samples, 50), p95: percentile(samples, 95), max: samples.at(-1) };
}

function openMeasured(browser, options) {
  return openPage(browser, { ...options, clock: false, seed: 42, initScripts: [TIMER_SCRIPT] });
}

const browser = await launchBrowser();
const rows = [];
try {
  const overlay = await openMeasured(browser, { viewport: SIZES.bubble });
  for (const state of PRESENCE_STATES) {
    await overlay.emit("presence-state-change", { state });
    rows.push({ page: "overlay", state, target: 1, ...(await measure(overlay)) });
  }
  await overlay.close();
  const center = await openMeasured(browser, { path: "/command_center.html", viewport: SIZES.commandCenter });
  rows.push({ page: "command center", state: "Monitoring", target: 2, ...(await measure(center)) });
  await center.close();
} finally {
  await browser.close();
}

const ms = (value) => value.toFixed(3);
console.log(`render loop script time per frame over ${FRAMES} frames (ms)`);
console.log("page            state       p50     p95     max     target p95");
for (const row of rows) {
  const verdict = row.p95 <= row.target ? "met" : "MISSED";
  console.log(`${row.page.padEnd(15)} ${row.state.padEnd(11)} ${ms(row.p50)}  ${ms(row.p95)}  ${ms(row.max)}  <= ${row.target} ${verdict}`);
}
