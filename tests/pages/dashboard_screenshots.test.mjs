// Pictures of the command center and the developer console for a reviewer, each checked for
// its main content first: nothing clipped out of its pane and every icon drawn.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage } from "./harness/browser.mjs";
import { missionData, openCenter, showTab, typeCommand } from "./harness/command_center.mjs";

const browser = browserForFile();
const SMALL = { width: 800, height: 600 };
const MASK = "••••••••";

const CANNED = missionData({
  system_cpu: 23.4,
  system_memory: 61.2,
  disk_free: 212,
  battery_health: 91.5,
  nodes_count: 42,
  edges_count: 57,
  stt_latency: 240,
  action_latency: 118,
  groq_latency: 760,
  corrections_count: 4,
  success_rate: 96.5,
  habits: [
    { key: "morning", value: "code.exe", confidence: 0.82 },
    { key: "email", value: "thunderbird", confidence: 0.64 },
    { key: "music", value: "spotify", confidence: 0.41 },
  ],
  agent_activity: { BrowserAgent: "Running search for flights", FileAgent: "Idle" },
});

// Every icon placeholder has become a drawn icon, and no element overflows its pane.
async function checkDrawn(run) {
  const report = await run.page.evaluate(() => ({
    placeholders: document.querySelectorAll("i[data-lucide]").length,
    clipped: Array.from(document.querySelectorAll(".tab-pane.active .spatial-card, .tab-pane.active .settings-group, .tab-pane.active .planner-card"))
      .filter((element) => element.getBoundingClientRect().right > window.innerWidth + 1)
      .map((element) => element.id || element.className),
  }));
  assert.deepEqual(report, { placeholders: 0, clipped: [] });
}

async function controlPage(viewport) {
  const run = await openCenter(browser(), { viewport, seed: 3, answers: { get_mission_control_data: { value: CANNED } } });
  await run.page.evaluate(async () => {
    const { addMcTerminalLog } = await import("/js/feed.js");
    addMcTerminalLog('Command input: "open notepad"', "system");
    addMcTerminalLog("Goal planner update: Prepare the release", "swarm");
    addMcTerminalLog('Execution output: "Sorry, I corrected the path..."', "learning");
    addMcTerminalLog("Execution error: notepad is not installed", "error");
  });
  await run.advance(2500);
  return run;
}

test("cc-control at 1000 x 700 and 800 x 600", async () => {
  for (const [viewport, name] of [[undefined, "cc-control.png"], [SMALL, "cc-control-800x600.png"]]) {
    const run = await controlPage(viewport);
    assert.equal(await run.text("mc-swarm-status"), "1 Agents Active");
    assert.equal(await run.page.evaluate(() => document.querySelectorAll("#mc-habits-entries .habit-entry-item").length), 3);
    await checkDrawn(run);
    await run.screenshot(name);
    await run.close();
  }
});

test("cc-chat, cc-planner and cc-graph", async () => {
  const reply = "Opening Notepad for you.";
  const run = await openCenter(browser(), { seed: 3, answers: { process_intent: { hold: true }, get_memory_graph: { error: "offline" } } });
  await showTab(run, "chat");
  await typeCommand(run, "open notepad");
  await run.emit("dialogue-event", { sender: "Vorn", message: reply });
  await run.release("process_intent", { value: reply });
  await typeCommand(run, "delete everything");
  await run.release("process_intent", { error: "Action refused: no such target" });
  await run.advance(100);
  await checkDrawn(run);
  await run.screenshot("cc-chat.png");

  await showTab(run, "planner");
  await run.emit("planner-update", {
    goal: "Prepare the weekly report",
    steps: [
      { name: "Collect figures", description: "Read the sales sheet", status: "Completed" },
      { name: "Draft summary", description: "Write the overview", status: "Completed" },
      { name: "Make charts", description: "Plot the four quarters", status: "Running" },
      { name: "Send report", description: "Mail it to the team", status: "Pending" },
    ],
  });
  assert.equal(await run.text("progress-percentage-text"), "50%");
  await checkDrawn(run);
  await run.screenshot("cc-planner.png");

  await showTab(run, "graph");
  await run.page.evaluate(async () => {
    const { displayInspectorDetails, graph } = await import("/js/memory_graph.js");
    graph.selectedId = "vorn_os";
    displayInspectorDetails(graph.nodes.find((node) => node.id === "vorn_os"));
  });
  await run.page.fill("#graph-search", "chrome");
  await run.advance(1500);
  await checkDrawn(run);
  await run.screenshot("cc-graph.png");
  await run.close();
});

test("cc-settings at both sizes and cc-errors", async () => {
  for (const [viewport, name] of [[undefined, "cc-settings.png"], [SMALL, "cc-settings-800x600.png"]]) {
    const run = await openCenter(browser(), { viewport, answers: { load_settings: { value: { groq_api_key: MASK, groq_model: "llama-3.1-8b-instant", wakeword_sensitivity: 0.75, tts_speed: 1 } } } });
    await showTab(run, "settings");
    assert.equal(await run.page.inputValue("#groq-api-key"), MASK);
    await checkDrawn(run);
    await run.screenshot(name);
    await run.close();
  }

  const run = await openCenter(browser(), {
    answers: {
      load_settings: { error: "poisoned lock: another task failed inside" },
      get_system_stats: { hold: true },
      get_self_diagnostics: { hold: true },
      get_mission_control_data: { error: 'command "get_mission_control_data" not found' },
    },
  });
  await run.advance(2000);
  await run.release("get_system_stats", { value: { ram_usage: 96.2, latency_ms: 240 } });
  await run.release("get_self_diagnostics", { value: { health_score: 80 } });
  await run.advance(2000);
  await run.release("get_system_stats", { error: 'command "get_system_stats" not found' });
  await run.release("get_self_diagnostics", { error: 'command "get_self_diagnostics" not found' });
  await run.advance(1);
  assert.match(await run.page.evaluate(() => document.getElementById("diag-ram").className), /stale/);
  await run.screenshot("cc-errors.png");
  // The settings load error lives on its own pane.
  await showTab(run, "settings");
  assert.match(await run.text("settings-status"), /^Could not load the settings: /);
  await run.screenshot("cc-errors-settings.png");
  await run.close();
});

test("console-voice and console-metrics", async () => {
  const run = await openPage(browser(), { path: "/dev_console.html", label: "developer_console", viewport: { width: 950, height: 650 } });
  await run.advance(100);
  const lines = [
    ["info", "Wake word detected (energy 0.042)"],
    ["info", "Recording started"],
    ["warn", "Silence timeout after 10 s, recording cut"],
    ["error", "whisper-cli exited with code 1"],
    ["info", "<b>Transcribed</b>: open notepad"],
  ];
  for (const [level, message] of lines) await run.emit("dev-log", { tab: "Voice", level, message, timestamp: 1_800_000_000_000 });
  await run.emit("dev-perf", { state: "idle", whisper_latency: 850, intent_score: 0.91, action_latency: 42, memories_count: 17 });
  await run.advance(2100);
  await run.screenshot("console-voice.png");
  await run.page.click('.tab-btn[data-tab="metrics"]');
  await run.screenshot("console-metrics.png");
  await run.close();
});
