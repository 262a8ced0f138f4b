// Script time of the command center's dashboard in Chromium, with the browser's real clock:
// per frame on the memory-graph tab with 100 and 400 nodes (two edges each; target p95 <= 8 ms
// at 400) and on the control tab (target p95 <= 3 ms); per "dev-log" entry into a full console
// tab (target p95 <= 2 ms, at most 150 lines in the list); and the JS heap growth of 1,000
// typed commands answered at once (at most 500 bubbles, under 10 MB).
// VH_BENCH_SMALL=1 measures 60 frames and 100 entries and commands instead.
//
//   node bench/pages/dashboard_bench.mjs
import { launchBrowser, openPage, SIZES } from "../../tests/pages/harness/browser.mjs";

const SMALL = process.env.VH_BENCH_SMALL === "1";
const FRAMES = SMALL ? 60 : 600;
const ENTRIES = SMALL ? 100 : 1000;
const COMMANDS = SMALL ? 100 : 1000;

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

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { p50: percentile(sorted, 50), p95: percentile(sorted, 95), max: sorted.at(-1) };
}

async function measureFrames(run) {
  await run.page.evaluate(() => window.__frameTimes.splice(0));
  await run.page.waitForFunction((count) => window.__frameTimes.length >= count, FRAMES, { timeout: 0, polling: 100 });
  return summary(await run.page.evaluate((count) => window.__frameTimes.slice(0, count), FRAMES));
}

function graphOf(count) {
  const nodes = Array.from({ length: count }, (_, i) => ({ id: `n${i}`, label: `Entity ${i}`, type: ["person", "system", "app", "project"][i % 4] }));
  const edges = nodes.flatMap((_, i) => [
    { from: `n${i}`, to: `n${(i + 1) % count}`, relation: "next" },
    { from: `n${i}`, to: `n${(i * 7 + 3) % count}`, relation: "links" },
  ]);
  return { nodes, edges };
}

async function openCenter(browser, answers = {}) {
  const run = await openPage(browser, { path: "/command_center.html", viewport: SIZES.commandCenter, clock: false, seed: 42, answers, initScripts: [TIMER_SCRIPT] });
  await run.page.waitForFunction(() => document.body.classList.contains("window-command-center"));
  return run;
}

async function showTab(run, tab) {
  await run.page.click(`.nav-tab[data-tab="${tab}"]`);
  await run.page.waitForTimeout(800);
}

const fixed = (value) => value.toFixed(3);
console.log(`dashboard script time (${FRAMES} frames, ${ENTRIES} entries, ${COMMANDS} commands)`);
console.log("what                                           unit       p50      p95      max      target");
const rows = {
  push(row) {
    const verdict = row.p95 <= row.target ? "met" : "MISSED";
    console.log(`${row.what.padEnd(46)} ${row.unit.padEnd(10)} ${fixed(row.p50)}  ${fixed(row.p95)}  ${fixed(row.max)}  <= ${row.target} ${verdict}`);
  },
};

const browser = await launchBrowser();
try {
  for (const count of [100, 400]) {
    const run = await openCenter(browser, { get_memory_graph: { value: graphOf(count) } });
    await showTab(run, "graph");
    rows.push({ what: `graph tab, ${count} nodes`, unit: "ms/frame", target: 8, ...(await measureFrames(run)) });
    await run.close();
  }

  const control = await openCenter(browser);
  rows.push({ what: "control tab", unit: "ms/frame", target: 3, ...(await measureFrames(control)) });
  await control.close();

  const console_ = await openPage(browser, { path: "/dev_console.html", viewport: { width: 950, height: 650 }, clock: false });
  const entryTimes = await console_.page.evaluate(async (count) => {
    const { onDevLog } = await import("/dev_console.js");
    for (let i = 0; i < 150; i += 1) onDevLog({ tab: "Voice", level: "info", message: `warm ${i}`, timestamp: Date.now() });
    const times = [];
    for (let i = 0; i < count; i += 1) {
      const start = performance.now();
      onDevLog({ tab: "Voice", level: i % 3 ? "info" : "warn", message: `entry ${i} with some text`, timestamp: Date.now() });
      times.push(performance.now() - start);
    }
    return { times, lines: document.querySelectorAll("#logs-list .log-line").length };
  }, ENTRIES);
  rows.push({ what: `dev-log entry into a full tab (${entryTimes.lines} lines)`, unit: "ms/entry", target: 2, ...summary(entryTimes.times) });
  await console_.close();

  const chat = await openCenter(browser, { process_intent: { value: "Done: the command ran." } });
  const cdp = await chat.page.context().newCDPSession(chat.page);
  const heap = async () => {
    await cdp.send("HeapProfiler.collectGarbage");
    return (await cdp.send("Runtime.getHeapUsage")).usedSize;
  };
  const before = await heap();
  const bubbles = await chat.page.evaluate(async (count) => {
    const { submitCommand } = await import("/js/dialogue.js");
    const input = document.getElementById("manual-text-input");
    const sends = [];
    for (let i = 0; i < count; i += 1) {
      input.value = `open application number ${i}`;
      sends.push(submitCommand());
    }
    await Promise.all(sends);
    return document.querySelectorAll("#chat-logs .chat-bubble").length;
  }, COMMANDS);
  const growth = ((await heap()) - before) / (1024 * 1024);
  rows.push({ what: `${COMMANDS} commands answered at once (${bubbles} bubbles)`, unit: "MB heap", target: 10, p50: growth, p95: growth, max: growth });
  await chat.close();
} finally {
  await browser.close();
}

