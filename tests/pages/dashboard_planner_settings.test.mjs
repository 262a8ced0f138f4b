// The planner pane's checklist and the settings pane: loading, saving, the masked key, the
// switches and what a failing native side shows.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile } from "./harness/browser.mjs";
import { bubbles, feedLines, look, openCenter, showTab } from "./harness/command_center.mjs";

const browser = browserForFile();
const MASK = "••••••••";

async function plannerView(run) {
  return run.page.evaluate(() => ({
    goal: document.getElementById("active-goal-title").textContent,
    percent: document.getElementById("progress-percentage-text").textContent,
    fill: document.querySelector("#pane-planner .progress-fill").style.width,
    steps: Array.from(document.querySelectorAll("#planner-steps-list li")).map((item) => ({
      className: item.className,
      icon: item.querySelector(".step-icon") ? item.querySelector(".step-icon").textContent : null,
      name: item.querySelector(".step-name") ? item.querySelector(".step-name").textContent : item.textContent,
    })),
  }));
}

const step = (name, status) => ({ name, description: `about ${name}`, status, exec_cmd: "x", verify_cmd: "y" });

test("planner updates: icons, classes and progress by status", async () => {
  const run = await openCenter(browser());
  await showTab(run, "planner");
  const cases = [
    {
      payload: { goal: "Ship it", steps: [step("a", "Completed"), step("b", "Completed"), step("c", "Running"), step("d", "Pending")] },
      want: {
        goal: "Ship it",
        percent: "50%",
        fill: "50%",
        steps: [
          { className: "completed", icon: "✅", name: "a" },
          { className: "completed", icon: "✅", name: "b" },
          { className: "running", icon: "🌀", name: "c" },
          { className: "pending", icon: "⏳", name: "d" },
        ],
      },
    },
    {
      payload: { goal: "g", steps: [step("a", "Completed"), step("b", "Failed"), step("c", "Pending")] },
      want: {
        goal: "g",
        percent: "33%",
        fill: "33%",
        steps: [
          { className: "completed", icon: "✅", name: "a" },
          { className: "failed", icon: "❌", name: "b" },
          { className: "pending", icon: "⏳", name: "c" },
        ],
      },
    },
    { payload: { goal: "g", steps: [] }, want: { goal: "g", percent: "0%", fill: "0%", steps: [{ className: "step-empty", icon: null, name: "No active goal execution checklist." }] } },
    { payload: { goal: "g", steps: "x" }, want: { goal: "g", percent: "0%", fill: "0%", steps: [{ className: "step-empty", icon: null, name: "No active goal execution checklist." }] } },
    {
      payload: { goal: "", steps: [step("<b>x</b>", "Paused")] },
      want: { goal: "No Active Goal", percent: "0%", fill: "0%", steps: [{ className: "", icon: "⏳", name: "<b>x</b>" }] },
    },
  ];
  for (const { payload, want } of cases) {
    await run.emit("planner-update", payload);
    assert.deepEqual(await plannerView(run), want, JSON.stringify(payload));
  }
  assert.equal(await run.page.evaluate(() => document.querySelectorAll("#planner-steps-list b").length), 0);
  const lines = await feedLines(run);
  assert.deepEqual(lines[lines.length - 1], { kind: "swarm", text: "Goal planner update: None" });
  assert.deepEqual(lines[lines.length - 2], { kind: "swarm", text: "Goal planner update: g" });
  await run.close();
});

async function approvalView(run) {
  return run.page.evaluate(() => {
    const box = document.getElementById("plan-approval");
    const button = document.getElementById("plan-approve-btn");
    return {
      hidden: box.hidden,
      text: document.getElementById("plan-approval-text").textContent,
      commands: Array.from(document.querySelectorAll("#plan-approval-commands li")).map((item) => item.textContent),
      warnings: Array.from(document.querySelectorAll("#plan-approval-warnings li")).map((item) => item.textContent),
      button: button.hidden ? "hidden" : button.disabled ? "disabled" : "enabled",
    };
  });
}

test("a plan waiting for approval shows its commands as text and Approve calls approve_plan", async () => {
  const run = await openCenter(browser(), { answers: { approve_plan: { value: "Running the plan 'tidy'." } } });
  await showTab(run, "planner");
  const commands = ["sh -c 'touch <b>m</b>'", "rm -rf build"];
  await run.emit("planner-update", {
    goal: "tidy",
    steps: [step("a", "Pending"), step("b", "Pending")],
    approval: { state: "waiting", commands, warnings: ["Step 2 deletes files; that cannot be undone."] },
  });
  const waiting = await approvalView(run);
  assert.equal(waiting.hidden, false);
  assert.deepEqual(waiting.commands, commands);
  assert.deepEqual(waiting.warnings, ["Step 2 deletes files; that cannot be undone."]);
  assert.equal(waiting.button, "enabled");
  assert.match(waiting.text, /Nothing runs until you approve it/);
  assert.equal(await run.page.evaluate(() => document.querySelectorAll("#plan-approval-commands b").length), 0);

  await run.page.click("#plan-approve-btn");
  await run.advance(50);
  assert.equal((await run.calls("approve_plan")).length, 1);
  // The reply comes as the native dialogue event, so the button adds no second copy of it.
  assert.equal((await bubbles(run)).length, 0);
  assert.deepEqual((await feedLines(run)).slice(-1), [{ kind: "swarm", text: "Plan approved from the planner." }]);

  // The native side's next update ends the waiting state; a plan without one hides the panel.
  await run.emit("planner-update", { goal: "tidy", steps: [step("a", "Stopped"), step("b", "Not run")], approval: { state: "cancelled", commands } });
  const cancelled = await approvalView(run);
  assert.equal(cancelled.button, "hidden");
  assert.match(cancelled.text, /none of its commands ran/);
  const classes = await run.page.evaluate(() => Array.from(document.querySelectorAll("#planner-steps-list li")).map((item) => item.className));
  assert.deepEqual(classes, ["stopped", "not-run"]);
  await run.emit("planner-update", { goal: "next", steps: [step("a", "Running")] });
  assert.equal((await approvalView(run)).hidden, true);
  await run.close();
});

test("a refused approval says why and lets the user try again", async () => {
  const run = await openCenter(browser(), { answers: { approve_plan: { error: "No plan is waiting for your approval." } } });
  await showTab(run, "planner");
  await run.emit("planner-update", { goal: "g", steps: [step("a", "Pending")], approval: { state: "waiting", commands: ["x"] } });
  await run.page.click("#plan-approve-btn");
  await run.advance(50);
  const view = await run.page.evaluate(() => ({
    status: document.getElementById("plan-approval-status").textContent,
    disabled: document.getElementById("plan-approve-btn").disabled,
  }));
  assert.deepEqual(view, { status: "No plan is waiting for your approval.", disabled: false });
  await run.close();
});

async function settingsView(run) {
  return run.page.evaluate(() => ({
    key: document.getElementById("groq-api-key").value,
    model: document.getElementById("groq-model-select").value,
    options: Array.from(document.getElementById("groq-model-select").options).map((option) => option.value),
    sensitivity: Number(document.getElementById("wakeword-sensitivity").value),
    sensitivityLabel: document.getElementById("sensitivity-val").textContent,
    speed: Number(document.getElementById("tts-speed").value),
    speedLabel: document.getElementById("speed-val").textContent,
  }));
}

const KNOWN = ["llama-3.1-8b-instant", "llama3-8b-8192", "llama3-70b-8192", "mixtral-8x7b-32768"];

test("loaded settings fill the form: defaults, snapped values, known and unknown models, the mask", async () => {
  const cases = [
    [{}, { key: "", model: "llama-3.1-8b-instant", options: KNOWN, sensitivity: 0.75, sensitivityLabel: "0.75", speed: 1, speedLabel: "1.0x" }],
    [{ wakeword_sensitivity: 0, tts_speed: 2 }, { key: "", model: "llama-3.1-8b-instant", options: KNOWN, sensitivity: 0, sensitivityLabel: "0.00", speed: 2, speedLabel: "2.0x" }],
    [{ groq_model: "llama3-70b-8192", tts_speed: 1.26 }, { key: "", model: "llama3-70b-8192", options: KNOWN, sensitivity: 0.75, sensitivityLabel: "0.75", speed: 1.3, speedLabel: "1.3x" }],
    [{ groq_model: "gpt-x" }, { key: "", model: "gpt-x", options: [...KNOWN, "gpt-x"], sensitivity: 0.75, sensitivityLabel: "0.75", speed: 1, speedLabel: "1.0x" }],
    [{ groq_api_key: MASK, wakeword_sensitivity: null }, { key: MASK, model: "llama-3.1-8b-instant", options: KNOWN, sensitivity: 0.75, sensitivityLabel: "0.75", speed: 1, speedLabel: "1.0x" }],
  ];
  for (const [answer, want] of cases) {
    const run = await openCenter(browser(), { answers: { load_settings: { value: answer } } });
    assert.deepEqual(await settingsView(run), want, JSON.stringify(answer));
    await run.close();
  }
});

test("with no key stored the key field is empty and says the key is not set", async () => {
  const run = await openCenter(browser(), { answers: { load_settings: { value: { groq_api_key: "" } } } });
  await showTab(run, "settings");
  assert.deepEqual(
    await run.page.evaluate(() => {
      const field = document.getElementById("groq-api-key");
      return [field.value, field.placeholder];
    }),
    ["", "Not set"]
  );
  await run.close();
});

async function lastSave(run) {
  const saves = await run.calls("save_settings");
  return saves.length ? saves[saves.length - 1].args.settings : null;
}

async function setRange(run, id, value) {
  await run.page.evaluate(
    ([elementId, v]) => {
      const input = document.getElementById(elementId);
      input.value = v;
      input.dispatchEvent(new Event("input", { bubbles: true }));
    },
    [id, value]
  );
  await run.advance(10);
}

test("saves send the whole form; the mask is kept untouched and never joins a typed key", async () => {
  const run = await openCenter(browser(), { answers: { load_settings: { value: { groq_api_key: MASK } } } });
  await showTab(run, "settings");
  await setRange(run, "wakeword-sensitivity", "0.5");
  assert.equal(
    JSON.stringify(await lastSave(run)),
    `{"groq_api_key":"${MASK}","groq_model":"llama-3.1-8b-instant","wakeword_sensitivity":0.5,"tts_speed":1}`
  );
  assert.equal(await run.text("sensitivity-val"), "0.50");

  await run.page.focus("#groq-api-key");
  await run.page.keyboard.press("End");
  await run.page.keyboard.type("k");
  assert.equal((await lastSave(run)).groq_api_key, "k");
  assert.equal(await run.page.inputValue("#groq-api-key"), "k");
  await run.page.keyboard.press("Backspace");
  assert.equal((await lastSave(run)).groq_api_key, "");

  await run.page.selectOption("#groq-model-select", "mixtral-8x7b-32768");
  assert.equal((await lastSave(run)).groq_model, "mixtral-8x7b-32768");

  for (const [id, command] of [["startup-toggle", "toggle_startup"], ["ocr-toggle", "toggle_ocr"]]) {
    await run.page.click(`#${id} + .switch-track`);
    await run.advance(10);
    assert.deepEqual((await run.calls(command)).map((call) => call.args), [{ enabled: false }], command);
  }
  // The page never writes a setting to its console.
  assert.ok(!(await run.consoleLines()).some((line) => line.text.includes(MASK) || line.text.includes("mixtral")));
  await run.close();
});

test("a rejected load disables the form and saves nothing until the tab loads again", async () => {
  const run = await openCenter(browser(), { answers: { load_settings: { error: "poisoned lock: another task failed inside" } } });
  await showTab(run, "settings");
  const status = await look(run, "settings-status");
  assert.equal(status.text, "Could not load the settings: poisoned lock: another task failed inside");
  assert.match(status.className, /\berror\b/);
  const disabled = await run.page.evaluate(() =>
    ["startup-toggle", "ocr-toggle", "groq-api-key", "groq-model-select", "wakeword-sensitivity", "tts-speed"].map((id) => document.getElementById(id).disabled)
  );
  assert.deepEqual(disabled, [true, true, true, true, true, true]);
  await setRange(run, "wakeword-sensitivity", "0.2");
  assert.equal(await lastSave(run), null);
  // Entering the tab loaded again (and failed again).
  assert.equal((await run.calls("load_settings")).length, 2);
  await run.close();
});

test("settings re-entry after a failed load, a failed save and a failed switch", async () => {
  const run = await openCenter(browser(), { answers: { load_settings: { hold: true }, save_settings: { hold: true }, toggle_startup: { hold: true } } });
  await run.release("load_settings", { error: "store busy" });
  await showTab(run, "settings");
  await run.release("load_settings", { value: { groq_model: "llama3-8b-8192" } });
  await run.advance(10);
  assert.equal((await look(run, "settings-status")).text, "");
  assert.equal(await run.page.evaluate(() => document.getElementById("tts-speed").disabled), false);

  await setRange(run, "tts-speed", "1.5");
  await run.release("save_settings", { error: "bad\u0007key\ttext" });
  await run.advance(10);
  assert.deepEqual(await look(run, "settings-status"), {
    text: "Could not save the settings: bad\u0007key\ttext",
    className: "status-line error",
    title: null,
  });
  await setRange(run, "tts-speed", "1.6");
  await run.release("save_settings", { value: null });
  await run.advance(10);
  assert.equal((await look(run, "settings-status")).text, "");

  await run.page.click("#startup-toggle + .switch-track");
  assert.equal(await run.page.isChecked("#startup-toggle"), false);
  await run.release("toggle_startup", { error: "no autostart folder" });
  await run.advance(10);
  assert.equal(await run.page.isChecked("#startup-toggle"), true);
  assert.equal((await look(run, "settings-status")).text, "Could not change Launch on Boot: no autostart folder");
  await run.close();
});
