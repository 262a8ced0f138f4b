// The page shell: roles, the bridge wrappers and their fallbacks, the start sequence's
// listeners, the shortcut, icons and the no-network rule.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage } from "./harness/browser.mjs";

const browser = browserForFile();

const SIZE_COMMANDS = ["show_bubble", "show_card", "show_toast_window"];

async function roleOf(run) {
  return run.page.evaluate(() => [document.documentElement.className, document.body.className]);
}

test("index.html with the label main is the overlay: one show_bubble, no get_window_label", async () => {
  const run = await openPage(browser(), { label: "main" });
  await run.advance(2000);
  assert.deepEqual(await roleOf(run), ["window-main", "window-main"]);
  assert.equal((await run.calls("show_bubble")).length, 1);
  assert.equal((await run.calls("get_window_label")).length, 0);
  assert.equal(await run.withTest((t) => t.windowLabel), "main");
  await run.close();
});

test("index.html?window=command_center without a bridge is the command center and sends no size command", async () => {
  const run = await openPage(browser(), { path: "/index.html?window=command_center", install: "never" });
  await run.advance(3000);
  assert.deepEqual(await roleOf(run), ["window-command-center", "window-command-center"]);
  const dashboard = await run.page.evaluate(() => {
    const element = document.getElementById("dashboard");
    const style = getComputedStyle(element);
    return { display: style.display, opacity: style.opacity, hidden: element.classList.contains("hidden") };
  });
  assert.deepEqual(dashboard, { display: "flex", opacity: "1", hidden: false });
  assert.equal(await run.withTest((t) => t.currentTab), "control");
  // No bridge: nothing reaches the stub at all, and no size command was even tried.
  const warned = (await run.consoleLines("warn")).map((line) => line.text);
  for (const command of SIZE_COMMANDS) assert.ok(!warned.some((text) => text.includes(`"${command}"`)), command);
  await run.close();
});

test("index.html without a bridge: each call warns 1,050 ms after it began and answers its fallback", async () => {
  const run = await openPage(browser(), { install: "never" });
  const started = await run.now();
  await run.advance(1049);
  const early = await run.consoleLines("warn");
  assert.deepEqual(early, []);
  await run.advance(1);
  const warned = (await run.consoleLines("warn")).map((line) => ({ text: line.text, after: line.t - started }));
  for (const name of ["get_window_label", "check_dependencies"]) {
    assert.ok(warned.some((line) => line.text.includes(`"${name}"`) && line.after === 1050), name);
  }
  // Six events, each warned once, at the same moment.
  for (const name of ["voice-state-change", "presence-state-change", "dialogue-event", "planner-update", "graph-update", "proactive-suggestion"]) {
    assert.equal(warned.filter((line) => line.text.includes(`"${name}"`)).length, 1, name);
  }
  await run.advance(1200);
  // The role check fell back to "main"; show_bubble then warned and resolved with nothing.
  const later = (await run.consoleLines("warn")).map((line) => ({ text: line.text, after: line.t - started }));
  assert.ok(later.some((line) => line.text.includes('"show_bubble"') && line.after === 2100));
  assert.deepEqual(await roleOf(run), ["window-main", "window-main"]);
  assert.equal(await run.withTest((t) => t.windowLabel), "main");
  await run.close();
});

test("the fallback table answers without a bridge", async () => {
  const run = await openPage(browser(), { install: "never" });
  const answers = run.withTest((t) =>
    Promise.all([t.invoke("get_window_label"), t.invoke("get_system_stats"), t.invoke("load_settings"), t.invoke("show_bubble")])
  );
  await run.advance(1100);
  assert.deepEqual(await answers, [
    "main",
    { ram_usage: 112.4, latency_ms: 280 },
    { groq_model: "llama3-8b-8192", wakeword_sensitivity: 0.75, tts_speed: 1.0 },
    undefined,
  ]);
  await run.close();
});

test("a bridge installed at 2,000 ms: earlier calls fell back, a call at 2,100 ms reaches it at once", async () => {
  const run = await openPage(browser(), { install: 2000, answers: { get_window_label: { value: "main" } } });
  const started = await run.now();
  await run.advance(2100);
  // Calls begun before 950 ms gave up; the role check's show_bubble, begun at 1,050 ms, was
  // still waiting and found the bridge at its next check.
  assert.deepEqual(await run.calls("get_window_label", "check_dependencies"), []);
  assert.ok((await run.calls("show_bubble")).every((call) => call.t - started >= 2000));
  assert.ok((await run.consoleLines("warn")).some((line) => line.text.includes('"check_dependencies"')));
  const pending = run.withTest((t) => t.invoke("get_window_label"));
  assert.equal(await pending, "main");
  const calls = await run.calls("get_window_label");
  assert.equal(calls.length, 1);
  assert.equal(calls[0].t - started, 2100);
  await run.close();
});

test("command_center.html keeps its role whatever the bridge's label", async () => {
  const run = await openPage(browser(), { path: "/command_center.html", label: "main" });
  await run.advance(2000);
  assert.deepEqual(await roleOf(run), ["window-command-center", "window-command-center"]);
  assert.deepEqual(await run.calls(...SIZE_COMMANDS, "get_window_label"), []);
  await run.close();
});

test("the root holds the role class before the body exists", async () => {
  for (const [path, label, expected] of [
    ["/index.html", "main", "window-main"],
    ["/index.html", "command_center", "window-command-center"],
    ["/command_center.html", "main", "window-command-center"],
  ]) {
    const run = await openPage(browser(), { path, label });
    assert.equal(await run.page.evaluate(() => window.__stub.rootClassAtBody), expected, `${path} ${label}`);
    await run.close();
  }
});

test("Ctrl+Shift+A and Ctrl+Shift+a toggle the developer console once each; Ctrl+A does not", async () => {
  const run = await openPage(browser(), { path: "/command_center.html", label: "command_center" });
  await run.advance(100);
  const prevented = await run.page.evaluate(() => {
    const results = [];
    for (const [key, shift] of [["A", true], ["a", true], ["a", false]]) {
      const event = new KeyboardEvent("keydown", { key, ctrlKey: true, shiftKey: shift, bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      results.push(event.defaultPrevented);
    }
    return results;
  });
  assert.deepEqual(prevented, [true, true, false]);
  assert.equal((await run.calls("toggle_developer_console")).length, 2);
  await run.close();
});

test("the six listeners arrive in order, every icon is drawn and no request leaves the page set", async () => {
  for (const path of ["/index.html", "/command_center.html"]) {
    const run = await openPage(browser(), { path });
    await run.advance(500);
    const listens = await run.page.evaluate(() => window.__stub.listens.map((entry) => entry.event));
    assert.deepEqual(listens, [
      "voice-state-change",
      "presence-state-change",
      "dialogue-event",
      "planner-update",
      "graph-update",
      "proactive-suggestion",
    ]);
    const undrawn = await run.page.evaluate(
      () => [...document.querySelectorAll("[data-lucide]")].filter((element) => element.tagName.toLowerCase() !== "svg").map((element) => element.getAttribute("data-lucide"))
    );
    assert.deepEqual(undrawn, [], path);
    const drawn = await run.page.evaluate(() => document.querySelectorAll("svg[data-lucide]").length);
    assert.ok(drawn >= 20, `${path}: ${drawn} icons`);
    assert.deepEqual(run.seen.outside, [], path);
    assert.deepEqual(run.seen.errors, [], path);
    await run.close();
  }
});

test("a command outside the IPC table is refused as the shell refuses it", async () => {
  const run = await openPage(browser());
  const answer = await run.withTest((t) => t.invoke("no_such_command").catch((error) => `rejected: ${error}`));
  assert.equal(answer, 'rejected: command "no_such_command" not found');
  await run.close();
});
