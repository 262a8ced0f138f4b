// The developer console: capped, searchable log tabs fed by "dev-log", the figures from
// "dev-perf" and the voice state, the 2-second poll and its fallback without a bridge.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage } from "./harness/browser.mjs";

const browser = browserForFile();
const CONSOLE_SIZE = { width: 950, height: 650 };

async function openConsole(options = {}) {
  const run = await openPage(browser(), { path: "/dev_console.html", label: "developer_console", viewport: CONSOLE_SIZE, ...options });
  await run.advance(50);
  return run;
}

async function logView(run) {
  return run.page.evaluate(() => ({
    lines: Array.from(document.querySelectorAll("#logs-list .log-line")).map((line) => ({
      className: line.className,
      time: line.querySelector(".time").textContent,
      level: line.querySelector(".level").textContent,
      msg: line.querySelector(".msg").textContent,
    })),
    badges: Object.fromEntries(Array.from(document.querySelectorAll("[id^=badge-]")).map((badge) => [badge.id.slice(6), badge.textContent])),
  }));
}

const entry = (tab, message, level = "info", timestamp = 1_700_000_000_000) => ({ tab, level, message, timestamp });

test("a tab keeps its newest 150 entries; unknown tabs change nothing; Wake Word feeds wakeword", async () => {
  const run = await openConsole();
  for (let i = 0; i < 151; i += 1) await run.emit("dev-log", entry("Voice", `line ${i}`));
  let view = await logView(run);
  assert.equal(view.lines.length, 150);
  assert.equal(view.lines[0].msg, "line 1");
  assert.equal(view.badges.voice, "150");
  for (const tab of ["System Health", "Arbitrator", "constructor", "__proto__", "toString"]) await run.emit("dev-log", entry(tab, "x"));
  await run.emit("dev-log", entry("Wake Word", "heard", "info", 0));
  view = await logView(run);
  assert.deepEqual(view.badges, { voice: "150", wakeword: "1", intent: "0", actions: "0", memory: "0", planner: "0", groq: "0" });
  assert.deepEqual(run.seen.errors, []);
  await run.page.click('.tab-btn[data-tab="wakeword"]');
  const [heard] = (await logView(run)).lines;
  // Timestamp 0 becomes the page's time (the page clock stands at 1 s after the epoch).
  assert.equal(heard.time, new Date(await run.page.evaluate(() => Date.now())).toLocaleTimeString("en-US", { timeZone: "UTC" }));
  await run.close();
});

test("search, levels as classes, literal text, Clear and the Metrics view", async () => {
  const run = await openConsole();
  const entries = [
    entry("Intent", "matched open", "info"),
    entry("Intent", "No match: ERROR budget", "warn"),
    entry("Intent", "timed out", "error"),
    entry("Intent", "<img src=x>", "<b>"),
    entry("Voice", "kept", "info"),
  ];
  for (const e of entries) await run.emit("dev-log", e);
  await run.page.click('.tab-btn[data-tab="intent"]');
  let view = await logView(run);
  assert.deepEqual(
    view.lines.map((line) => [line.className, line.level, line.msg]),
    [
      ["log-line info", "[info]", "matched open"],
      ["log-line warn", "[warn]", "No match: ERROR budget"],
      ["log-line error", "[error]", "timed out"],
      ["log-line", "[<b>]", "<img src=x>"],
    ]
  );
  assert.equal(await run.page.evaluate(() => document.querySelectorAll("#logs-list img, #logs-list b").length), 0);
  await run.page.fill("#log-search", "error");
  assert.deepEqual((await logView(run)).lines.map((line) => line.msg), ["No match: ERROR budget", "timed out"]);
  // Entries arriving on the shown tab follow the search too.
  await run.emit("dev-log", entry("Intent", "fine", "info"));
  await run.emit("dev-log", entry("Intent", "another Error", "info"));
  assert.deepEqual((await logView(run)).lines.map((line) => line.msg), ["No match: ERROR budget", "timed out", "another Error"]);

  await run.page.click('.tab-btn[data-tab="metrics"]');
  const hidden = await run.page.evaluate(() => ["logs-list", "filter-container", "metrics-panel"].map((id) => getComputedStyle(document.getElementById(id)).display));
  assert.deepEqual(hidden, ["none", "none", "grid"]);
  await run.page.click('.tab-btn[data-tab="intent"]');
  assert.equal(await run.page.inputValue("#log-search"), "error");
  assert.deepEqual((await logView(run)).lines.map((line) => line.msg), ["No match: ERROR budget", "timed out", "another Error"]);
  await run.page.fill("#log-search", "");
  assert.equal((await logView(run)).lines.length, 6);

  await run.page.click("#clear-logs-btn");
  view = await logView(run);
  assert.deepEqual([view.lines.length, view.badges.intent, view.badges.voice], [0, "0", "1"]);
  await run.close();
});

test("dev-perf figures and the state colours", async () => {
  const run = await openConsole();
  const cases = [
    [{ cpu: 12.345 }, "top-cpu", "12.3 %"],
    [{ ram: 100 }, "top-ram", "100.0 MB"],
    [{ tts_latency: 120 }, "metric-tts-latency", "120 ms"],
    [{ whisper_latency: 850 }, "metric-whisper-latency", "850 ms"],
    [{ action_latency: 42 }, "metric-action-latency", "42 ms"],
    [{ vad_energy: 0.12345 }, "metric-vad-energy", "0.123"],
    [{ intent_score: 0.9 }, "metric-intent-score", "0.90"],
    [{ memories_count: 7 }, "metric-memories-count", "7"],
  ];
  for (const [payload, id, text] of cases) {
    await run.emit("dev-perf", payload);
    assert.equal(await run.text(id), text, JSON.stringify(payload));
  }
  const colour = () => run.page.evaluate(() => [document.getElementById("top-state").textContent, getComputedStyle(document.getElementById("top-state")).color]);
  await run.emit("dev-perf", { state: "idle" });
  assert.deepEqual(await colour(), ["idle", "rgb(52, 211, 153)"]);
  await run.emit("voice-state-change", { state: "listening", transcript: "", message: "" });
  assert.deepEqual(await colour(), ["listening", "rgb(34, 211, 238)"]);
  await run.emit("voice-state-change", { state: "speaking", transcript: "", message: "" });
  assert.deepEqual(await colour(), ["speaking", "rgb(192, 132, 252)"]);
  await run.close();
});

test("the poll: fallback figures without a bridge from 3,050 ms, stale figures on a rejection", async () => {
  const run = await openPage(browser(), { path: "/dev_console.html", viewport: CONSOLE_SIZE, install: "never" });
  const start = await run.now();
  await run.advance(3049);
  assert.deepEqual([await run.text("top-cpu"), await run.text("top-ram")], ["0.0 %", "-- MB"]);
  await run.advance(1);
  assert.deepEqual([await run.text("top-cpu"), await run.text("top-ram")], ["0.5 %", "112.4 MB"]);
  assert.ok((await run.now()) - start >= 3050);
  await run.close();

  const failing = await openConsole({ answers: { get_system_stats: { hold: true } }, label: "developer_console" });
  await failing.advance(2000);
  await failing.release("get_system_stats", { value: { cpu_usage: 3.21, ram_usage: 90 } });
  await failing.advance(2000);
  await failing.release("get_system_stats", { error: 'command "get_system_stats" not found' });
  await failing.advance(1);
  const cells = await failing.page.evaluate(() =>
    ["top-cpu", "top-ram"].map((id) => [document.getElementById(id).textContent, document.getElementById(id).className, document.getElementById(id).title])
  );
  assert.deepEqual(cells, [
    ["3.2 %", "figure-value stale", 'command "get_system_stats" not found'],
    ["90.0 MB", "figure-value stale", 'command "get_system_stats" not found'],
  ]);
  await failing.close();
});
