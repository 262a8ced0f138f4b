// Mission control: the poll's timing and single calls in flight, the status bar, the cards,
// the feed's Clear, what failures show, and the control graph.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage } from "./harness/browser.mjs";
import { feedLines, look, missionData, openCenter, showTab } from "./harness/command_center.mjs";

const browser = browserForFile();
const POLLED = ["get_system_stats", "get_self_diagnostics", "get_mission_control_data"];


// Times of the polled calls relative to the start sequence (its load_settings call).
async function pollTimes(run) {
  const [start] = await run.calls("load_settings");
  const calls = await run.calls(...POLLED);
  return Object.fromEntries(POLLED.map((name) => [name, calls.filter((call) => call.cmd === name).map((call) => Math.round(call.t - start.t))]));
}

test("the command center polls on time; the overlay sends none of the three", async () => {
  const run = await openPage(browser(), { path: "/command_center.html" });
  await run.advance(4500);
  assert.deepEqual(await pollTimes(run), {
    get_system_stats: [2000, 4000],
    get_self_diagnostics: [2000, 4000],
    get_mission_control_data: [200, 2000, 4000],
  });
  await run.close();

  const overlay = await openPage(browser(), { path: "/index.html", label: "main" });
  await overlay.advance(4500);
  assert.deepEqual(await overlay.calls(...POLLED), []);
  await overlay.close();
});

test("a held mission-control call is the only one in flight while the status bar polls on", async () => {
  const run = await openPage(browser(), { path: "/command_center.html", answers: { get_mission_control_data: { hold: true } } });
  await run.advance(6500);
  const times = await pollTimes(run);
  assert.deepEqual(times.get_mission_control_data, [200]);
  assert.deepEqual(times.get_system_stats, [2000, 4000, 6000]);
  await run.release("get_mission_control_data", { value: missionData() });
  await run.advance(2000);
  assert.deepEqual((await pollTimes(run)).get_mission_control_data, [200, 8000]);
  await run.close();
});

test("the status bar: health classes by score, memory with one decimal, latency in its plain form", async () => {
  const run = await openCenter(browser(), { answers: { get_self_diagnostics: { hold: true }, get_system_stats: { hold: true } } });
  const cases = [
    [100, "value green"],
    [90, "value green"],
    [89, "value yellow"],
    [70, "value yellow"],
    [69, "value red"],
  ];
  for (const [score, className] of cases) {
    await run.advance(2000);
    await run.release("get_self_diagnostics", { value: { health_score: score, failures: [] } });
    await run.release("get_system_stats", { value: { ram_usage: 112.44, latency_ms: 283.3333333333333, issues: [] } });
    await run.advance(1);
    assert.deepEqual(await look(run, "diag-health"), { text: `${score}%`, className, title: null }, String(score));
  }
  assert.equal(await run.text("diag-ram"), "112.4 MB");
  assert.equal(await run.text("diag-wakeword-latency"), "283.3333333333333 ms");
  await run.close();
});

async function refresh(run, data) {
  const done = run.page.evaluate(async () => (await import("/js/mission_control.js")).updateMissionControlHUD());
  await run.advance(1);
  await run.release("get_mission_control_data", { value: data });
  await done;
}

async function cards(run) {
  return run.page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const width = (id) => document.getElementById(id).style.width;
    return {
      memory: text("mc-memory-stats"),
      cpu: [text("mc-cpu-val"), width("mc-cpu-fill")],
      ram: [text("mc-ram-val"), width("mc-ram-fill")],
      disk: [text("mc-disk-val"), width("mc-disk-fill")],
      battery: [text("mc-battery-val"), width("mc-battery-fill"), text("mc-battery-status")],
      latencies: [text("mc-latency-stt"), text("mc-latency-action"), text("mc-latency-groq")],
      success: text("mc-success-rate"),
      corrections: text("mc-corrections-count"),
    };
  });
}

test("the cards: meters, bars, badges and latencies", async () => {
  const run = await openCenter(browser(), { answers: { get_mission_control_data: { hold: true } } });
  await run.release("get_mission_control_data", { value: missionData() });
  const cases = [
    [
      { process_memory: 300, disk_free: 250, battery_health: 87.5, success_rate: 75, system_cpu: 12.34 },
      { cpu: ["12.3%", "12.34%"], ram: ["300.0 MB", "100%"], disk: ["250.0 GB", "50%"], battery: ["87.5%", "87.5%", "Health: 87.5%"], success: "Success Rate: 75.0%" },
    ],
    [{ process_memory: 100, disk_free: 600 }, { ram: ["100.0 MB", "50%"], disk: ["600.0 GB", "100%"] }],
    // The machine's memory in use (percent) is not the assistant's memory.
    [{ process_memory: 169.84, system_memory: 35.9 }, { ram: ["169.8 MB", "84.92%"] }],
  ];
  for (const [overrides, want] of cases) {
    await refresh(run, missionData(overrides));
    const shown = await cards(run);
    for (const [key, value] of Object.entries(want)) assert.deepEqual(shown[key], value, `${key} of ${JSON.stringify(overrides)}`);
  }
  const shown = await cards(run);
  assert.equal(shown.memory, "12 Nodes / 7 Links");
  assert.deepEqual(shown.latencies, ["250 ms", "120 ms", "850 ms"]);
  assert.equal(shown.corrections, "3");
  await run.close();
});

// Each figure's text, whether it is dimmed as unmeasured, and its tooltip.
async function figures(run, ids) {
  return run.page.evaluate((list) => list.map((id) => {
    const element = document.getElementById(id);
    return [element.textContent, element.classList.contains("unmeasured"), element.getAttribute("title")];
  }), ids);
}

test("a figure with no measurement shows a dimmed dash with its reason, and Live only once measured", async () => {
  const run = await openCenter(browser(), { answers: { get_mission_control_data: { hold: true } } });
  await run.release("get_mission_control_data", { value: missionData() });
  const { UNMEASURED_REASONS: why, NO_MEMORY_REASON } = await run.page.evaluate(async () => {
    const module = await import("/js/mission_control.js");
    return { UNMEASURED_REASONS: module.UNMEASURED_REASONS, NO_MEMORY_REASON: module.NO_MEMORY_REASON };
  });
  const ids = ["mc-latency-stt", "mc-latency-action", "mc-latency-groq", "mc-ram-val"];
  const badge = () => run.page.evaluate(() => document.querySelector("#card-intelligence-metrics .card-badge").textContent);
  const cases = [
    {
      data: { unmeasured_latencies: ["wake_word", "action", "groq"], process_memory: null },
      shown: [["\u2014", true, why.wake_word], ["\u2014", true, why.action], ["\u2014", true, why.groq], ["\u2014", true, NO_MEMORY_REASON]],
      badge: "Waiting",
    },
    {
      data: { unmeasured_latencies: ["groq"], stt_latency: 212.5 },
      shown: [["212.5 ms", false, null], ["120 ms", false, null], ["\u2014", true, why.groq], ["96.2 MB", false, null]],
      badge: "Live",
    },
    {
      data: { unmeasured_latencies: [] },
      shown: [["250 ms", false, null], ["120 ms", false, null], ["850 ms", false, null], ["96.2 MB", false, null]],
      badge: "Live",
    },
  ];
  for (const entry of cases) {
    await refresh(run, missionData(entry.data));
    assert.deepEqual(await figures(run, ids), entry.shown, JSON.stringify(entry.data));
    assert.equal(await badge(), entry.badge, JSON.stringify(entry.data));
  }

  // The status bar's wake latency, unmeasured and then measured.
  const stats = await openCenter(browser(), { answers: { get_system_stats: { hold: true } } });
  for (const [unmeasured, shown] of [
    [["wake_word", "groq"], ["\u2014", true, why.wake_word]],
    [["groq"], ["280 ms", false, null]],
  ]) {
    await stats.advance(2000);
    await stats.release("get_system_stats", { value: { ram_usage: 64, latency_ms: 280, unmeasured_latencies: unmeasured } });
    await stats.advance(1);
    assert.deepEqual((await figures(stats, ["diag-wakeword-latency"]))[0], shown, JSON.stringify(unmeasured));
  }
  await stats.close();
  await run.close();
});

async function agents(run) {
  return run.page.evaluate(() => ({
    rows: Object.fromEntries(
      Array.from(document.querySelectorAll(".agent-row")).map((row) => [row.dataset.agent, [row.querySelector(".pulse-dot").className, row.querySelector(".agent-status").textContent]])
    ),
    swarm: [document.getElementById("mc-swarm-status").textContent, document.getElementById("mc-swarm-status").className],
  }));
}

test("agents and habits: working rows, the swarm count, literal habit text and a missing list", async () => {
  const run = await openCenter(browser(), { answers: { get_mission_control_data: { hold: true } } });
  await run.release("get_mission_control_data", { value: missionData() });
  await refresh(run, missionData({ agent_activity: { BrowserAgent: "Running search", FileAgent: "IDLE", Nobody: "Running" } }));
  let shown = await agents(run);
  assert.deepEqual(shown.rows.BrowserAgent, ["pulse-dot working", "Running search"]);
  assert.deepEqual(shown.rows.FileAgent, ["pulse-dot idle", "Idle"]);
  assert.deepEqual(shown.rows.MemoryAgent, ["pulse-dot idle", "Idle"]);
  assert.deepEqual(shown.swarm, ["1 Agents Active", "status-indicator-mc active"]);
  await refresh(run, missionData({ agent_activity: { BrowserAgent: "Idle", FileAgent: "" } }));
  shown = await agents(run);
  assert.deepEqual(shown.rows.BrowserAgent, ["pulse-dot idle", "Idle"]);
  assert.deepEqual(shown.swarm, ["Swarm Idle", "status-indicator-mc idle"]);

  const habits = () =>
    run.page.evaluate(() => ({
      count: document.getElementById("mc-habits-count").textContent,
      rows: Array.from(document.getElementById("mc-habits-entries").children).map((row) => [row.className, row.textContent]),
      markup: document.querySelectorAll("#mc-habits-entries i").length,
    }));
  await refresh(run, missionData({ habits: [{ key: "<i>vs</i>", value: "code.exe", confidence: 0.456 }] }));
  assert.deepEqual(await habits(), { count: "1", rows: [["habit-entry-item", "<i>vs</i> ➔ code.exeConf: 46%"]], markup: 0 });
  // A warning, not an error: until the self-monitoring commands exist every refresh fails.
  const errorsBefore = (await run.consoleLines("warn")).length;
  const withoutHabits = missionData({ corrections_count: 9 });
  delete withoutHabits.habits;
  await refresh(run, withoutHabits);
  assert.deepEqual((await habits()).rows, [["habit-entry-item", "<i>vs</i> ➔ code.exeConf: 46%"]]);
  assert.equal(await run.text("mc-corrections-count"), "9");
  const errors = (await run.consoleLines("warn")).slice(errorsBefore).map((line) => line.text);
  assert.equal(errors.length, 1);
  assert.match(errors[0], /^Failed to update Mission Control HUD:/);
  await refresh(run, missionData({ habits: [] }));
  assert.deepEqual(await habits(), { count: "0", rows: [["no-habits-mc", "No habits recorded yet."]], markup: 0 });
  await run.close();
});

test("Clear leaves the single untimed line", async () => {
  const run = await openCenter(browser());
  await run.page.click("#mc-clear-log-btn");
  assert.deepEqual(await feedLines(run), [{ kind: "system", text: "Logs cleared. Monitoring online." }]);
  await run.close();
});

test("on the planner tab the status bar changes at each tick and the cards wait; back on control they refresh at once", async () => {
  const run = await openCenter(browser(), { answers: { get_system_stats: { hold: true } } });
  await showTab(run, "planner");
  const missionBefore = (await run.calls("get_mission_control_data")).length;
  for (const ram of [10, 20]) {
    await run.advance(2000);
    await run.release("get_system_stats", { value: { ram_usage: ram, latency_ms: 1 } });
    await run.advance(1);
    assert.equal(await run.text("diag-ram"), `${ram}.0 MB`);
  }
  assert.equal((await run.calls("get_mission_control_data")).length, missionBefore);
  const at = await run.now();
  await run.page.evaluate(() => document.querySelector('.nav-tab[data-tab="control"]').click());
  await run.advance(300);
  const after = await run.calls("get_mission_control_data");
  assert.equal(after.length, missionBefore + 1);
  assert.ok(after[after.length - 1].t - at <= 250);
  await run.close();
});

test("rejections: stale status cells with the error, the Offline badge, both back on success", async () => {
  const run = await openCenter(browser(), {
    answers: { get_system_stats: { hold: true }, get_self_diagnostics: { hold: true }, get_mission_control_data: { hold: true } },
  });
  await run.advance(150);
  assert.ok(await run.release("get_mission_control_data", { value: missionData() }));
  await run.advance(2000);
  await run.release("get_system_stats", { value: { ram_usage: 50, latency_ms: 10 } });
  await run.release("get_self_diagnostics", { value: { health_score: 80 } });
  await run.release("get_mission_control_data", { error: 'command "get_mission_control_data" not found' });
  await run.advance(2000);
  await run.release("get_system_stats", { error: 'command "get_system_stats" not found' });
  await run.release("get_self_diagnostics", { error: "Failed to lock database for diagnostics" });
  await run.advance(1);
  const stale = 'command "get_system_stats" not found';
  assert.deepEqual(await look(run, "diag-ram"), { text: "50.0 MB", className: "value stale", title: stale });
  assert.deepEqual(await look(run, "diag-wakeword-latency"), { text: "10 ms", className: "value stale", title: stale });
  assert.deepEqual(await look(run, "diag-health"), { text: "80%", className: "value yellow stale", title: "Failed to lock database for diagnostics" });
  const badge = () => run.page.evaluate(() => {
    const element = document.querySelector("#card-intelligence-metrics .card-badge");
    return [element.textContent, element.getAttribute("title")];
  });
  assert.deepEqual(await badge(), ["Offline", 'command "get_mission_control_data" not found']);
  assert.equal(await run.text("mc-memory-stats"), "12 Nodes / 7 Links");

  await run.release("get_mission_control_data", { value: missionData({ nodes_count: 13 }) });
  await run.advance(2000);
  await run.release("get_system_stats", { value: { ram_usage: 60, latency_ms: 11 } });
  await run.release("get_self_diagnostics", { value: { health_score: 95 } });
  await run.advance(1);
  assert.deepEqual(await look(run, "diag-ram"), { text: "60.0 MB", className: "value", title: null });
  assert.deepEqual(await look(run, "diag-health"), { text: "95%", className: "value green", title: null });
  assert.deepEqual(await badge(), ["Live", null]);
  await run.close();
});

test("the control graph stays inside its canvas and moves only on the control tab of the command center", async () => {
  const run = await openCenter(browser(), { seed: 7 });
  await run.advance(10000);
  const inside = await run.withTest((t) => {
    const canvas = document.getElementById("control-graph-canvas");
    return {
      size: [canvas.width, canvas.height],
      count: t.controlNodes.length,
      outside: t.controlNodes.filter((n) => n.x < 0 || n.x > canvas.width || n.y < 0 || n.y > canvas.height).length,
    };
  });
  assert.ok(inside.size[0] > 100 && inside.size[1] > 50, JSON.stringify(inside.size));
  assert.deepEqual([inside.count, inside.outside], [18, 0]);
  await showTab(run, "planner");
  const frozen = await run.withTest((t) => JSON.stringify(t.controlNodes));
  await run.advance(500);
  assert.equal(await run.withTest((t) => JSON.stringify(t.controlNodes)), frozen);
  await run.close();

  const overlay = await openPage(browser(), { path: "/index.html", label: "main", seed: 7 });
  await overlay.advance(200);
  const before = await overlay.withTest((t) => JSON.stringify(t.controlNodes));
  await overlay.advance(500);
  assert.equal(await overlay.withTest((t) => JSON.stringify(t.controlNodes)), before);
  await overlay.close();
});
