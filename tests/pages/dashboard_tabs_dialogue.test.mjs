// The command center's tabs and the dialogue pane: one active pane however fast the pills are
// clicked, typed commands with their bubbles and feed lines, and the dialogue events.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile } from "./harness/browser.mjs";
import { bubbles, feedLines, openCenter, showTab, typeCommand } from "./harness/command_center.mjs";

const browser = browserForFile();

async function activeTabs(run) {
  return run.page.evaluate(() => ({
    pills: Array.from(document.querySelectorAll(".nav-tab.active")).map((pill) => pill.dataset.tab),
    panes: Array.from(document.querySelectorAll(".tab-pane.active")).map((pane) => pane.id),
  }));
}

async function clickPill(run, tab) {
  await run.page.evaluate((name) => document.querySelector(`.nav-tab[data-tab="${name}"]`).click(), tab);
}

test("two pills 100 ms apart leave one active pill and pane, the tab changing at the end of the fade-out", async () => {
  const run = await openCenter(browser());
  await clickPill(run, "chat");
  await run.advance(100);
  await clickPill(run, "planner");
  await run.advance(50);
  assert.equal(await run.withTest((t) => t.currentTab), "control");
  assert.deepEqual((await activeTabs(run)).pills, ["planner"]);
  await run.advance(850);
  assert.deepEqual(await activeTabs(run), { pills: ["planner"], panes: ["pane-planner"] });
  assert.equal(await run.withTest((t) => t.currentTab), "planner");
  const opacity = await run.page.evaluate(() => getComputedStyle(document.getElementById("pane-planner")).opacity);
  assert.equal(opacity, "1");
  // The current pill does nothing: no fade starts, the pane stays shown.
  await clickPill(run, "planner");
  await run.advance(100);
  assert.deepEqual(await activeTabs(run), { pills: ["planner"], panes: ["pane-planner"] });
  assert.equal(await run.page.evaluate(() => getComputedStyle(document.getElementById("pane-planner")).opacity), "1");
  await run.close();
});

test("blank text and Enter while composing send nothing", async () => {
  const run = await openCenter(browser());
  await showTab(run, "chat");
  await typeCommand(run, "   ");
  await run.page.fill("#manual-text-input", "open notepad");
  await run.page.evaluate(() => {
    const input = document.getElementById("manual-text-input");
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true }));
  });
  await run.advance(100);
  assert.deepEqual(await bubbles(run), []);
  assert.deepEqual(await run.calls("process_intent"), []);
  assert.equal(await run.page.inputValue("#manual-text-input"), "open notepad");
  await run.close();
});

test("a typed command shows the user's bubble and the reply once, with its feed lines", async () => {
  const reply = "Successfully launched notepad";
  const run = await openCenter(browser(), { answers: { process_intent: { value: reply } } });
  await showTab(run, "chat");
  await typeCommand(run, "open notepad");
  await run.emit("dialogue-event", { sender: "Vorn", message: reply });
  await run.advance(50);
  const shown = await bubbles(run);
  assert.deepEqual(
    shown.map((bubble) => [bubble.className, bubble.text]),
    [
      ["chat-bubble user", "open notepad"],
      ["chat-bubble vorn", reply],
    ]
  );
  assert.match(shown[0].meta, /^\d{1,2}:\d{2}:\d{2}\s[AP]M$/);
  assert.deepEqual((await run.calls("process_intent")).map((call) => call.args), [{ text: "open notepad" }]);
  assert.deepEqual((await feedLines(run)).slice(2), [
    { kind: "system", text: 'Command input: "open notepad"' },
    { kind: "system", text: `Execution output: "${reply}..."` },
    { kind: "system", text: `Vorn: ${reply}` },
  ]);
  assert.equal(await run.page.inputValue("#manual-text-input"), "");
  await run.close();
});

// Each step: "event" (the reply's dialogue event, before the answer unless "late"), the "answer",
// or "wait" (the page clock runs past the time a partner is awaited).
test("each reply shows once whichever of its answer and its event comes first", async () => {
  const cases = [
    { name: "event first", answer: "done", steps: [["event", "done"], "answer"], shown: ["done"] },
    { name: "answer first", answer: "done", steps: ["answer", ["event", "done"]], shown: ["done"] },
    {
      name: "a note before the recorded reply, event first",
      answer: "Noted. done",
      steps: [["event", "done"], "answer"],
      shown: ["Noted. done"],
    },
    {
      name: "a note before the recorded reply, answer first",
      answer: "Noted. done",
      steps: ["answer", ["event", "done"]],
      shown: ["Noted. done"],
    },
    {
      name: "another line of the assistant during the command stays",
      answer: "done",
      steps: [["event", "Discarding previous task"], ["event", "done"], "answer"],
      shown: ["Discarding previous task", "done"],
    },
    { name: "an answer with no event", answer: "done", steps: ["answer"], shown: ["done"] },
    {
      name: "the same line much later is a new line",
      answer: "done",
      steps: ["answer", "wait", ["event", "done"]],
      shown: ["done", "done"],
    },
    { name: "a line with no command", answer: null, steps: [["event", "hello"]], shown: ["hello"] },
  ];
  for (const entry of cases) {
    const run = await openCenter(browser(), { answers: { process_intent: { hold: true } } });
    await showTab(run, "chat");
    if (entry.answer !== null) await typeCommand(run, "go");
    for (const step of entry.steps) {
      if (step === "answer") await run.release("process_intent", { value: entry.answer });
      else if (step === "wait") await run.advance(11000);
      else await run.emit("dialogue-event", { sender: "Vorn", message: step[1] });
      await run.advance(20);
    }
    const replies = (await bubbles(run)).filter((bubble) => bubble.className === "chat-bubble vorn");
    assert.deepEqual(replies.map((bubble) => bubble.text), entry.shown, entry.name);
    await run.close();
  }
});

test("a spoken turn shows one bubble for each side", async () => {
  const run = await openCenter(browser());
  await showTab(run, "chat");
  await run.emit("dialogue-event", { sender: "User", message: "open notepad" });
  await run.emit("dialogue-event", { sender: "Vorn", message: "Successfully launched notepad" });
  await run.advance(50);
  assert.deepEqual((await bubbles(run)).map((bubble) => [bubble.className, bubble.text]), [
    ["chat-bubble user", "open notepad"],
    ["chat-bubble vorn", "Successfully launched notepad"],
  ]);
  await run.close();
});

const letters = (n) => "abcdefghij".repeat(10).slice(0, n);

test("feed lines cut replies at 60 and dialogue messages at 50 code points, and mark corrections", async () => {
  const cases = [
    { reply: letters(10), line: { kind: "system", text: `Execution output: "${letters(10)}..."` } },
    { reply: letters(61), line: { kind: "system", text: `Execution output: "${letters(60)}..."` } },
    { reply: "Sorry, I misheard", line: { kind: "learning", text: 'Execution output: "Sorry, I misheard..."' } },
    { reply: "I APOLOGIZE", line: { kind: "learning", text: 'Execution output: "I APOLOGIZE..."' } },
    { reply: "corrected it", line: { kind: "learning", text: 'Execution output: "corrected it..."' } },
    { reply: "sorted", line: { kind: "system", text: 'Execution output: "sorted..."' } },
    { message: letters(50), line: { kind: "system", text: `Vorn: ${letters(50)}` } },
    { message: letters(51), line: { kind: "system", text: `Vorn: ${letters(50)}...` } },
    { message: `${letters(49)}😀x`, line: { kind: "system", text: `Vorn: ${letters(49)}😀...` } },
  ];
  const run = await openCenter(browser(), { answers: { process_intent: { hold: true } } });
  await showTab(run, "chat");
  for (const entry of cases) {
    if (entry.reply !== undefined) {
      await typeCommand(run, "go");
      await run.release("process_intent", { value: entry.reply });
    } else {
      await run.emit("dialogue-event", { sender: "Vorn", message: entry.message });
    }
    await run.advance(20);
    const lines = await feedLines(run);
    assert.deepEqual(lines[lines.length - 1], entry.line, JSON.stringify(entry));
  }
  await run.close();
});

test("a rejected command, senders' classes, the purge and the 500-bubble bound", async () => {
  const run = await openCenter(browser(), { answers: { process_intent: { error: "boom" } } });
  await showTab(run, "chat");
  await typeCommand(run, "do it");
  await run.advance(50);
  assert.deepEqual((await bubbles(run)).map((bubble) => [bubble.className, bubble.text]), [
    ["chat-bubble user", "do it"],
    ["chat-bubble vorn", "Execution failed: boom"],
  ]);
  const lines = await feedLines(run);
  assert.deepEqual(lines[lines.length - 1], { kind: "error", text: "Execution error: boom" });

  for (const sender of ["User", "Vorn", "<b>x</b>"]) await run.emit("dialogue-event", { sender, message: "hi" });
  assert.deepEqual((await bubbles(run)).slice(2).map((bubble) => bubble.className), ["chat-bubble user", "chat-bubble vorn", "chat-bubble"]);

  const callsBefore = (await run.calls()).length;
  await run.page.evaluate(() => document.getElementById("clear-chat-btn").click());
  assert.deepEqual(await bubbles(run), []);
  assert.equal((await run.calls()).length, callsBefore);
  await run.close();
});

test("300 answered commands leave the newest 500 bubbles", async () => {
  const run = await openCenter(browser(), { answers: { process_intent: { value: "done" } } });
  await run.page.evaluate(async () => {
    const { submitCommand } = await import("/js/dialogue.js");
    const input = document.getElementById("manual-text-input");
    const sends = [];
    for (let i = 0; i < 300; i += 1) {
      input.value = `command ${i}`;
      sends.push(submitCommand());
    }
    await Promise.all(sends);
  });
  const shown = await bubbles(run);
  assert.equal(shown.length, 500);
  // All 300 user bubbles went in before the first reply, so the first 100 of them are gone.
  assert.deepEqual(shown[0].text, "command 100");
  assert.deepEqual(shown.slice(-2).map((bubble) => bubble.text), ["done", "done"]);
  assert.equal(shown.filter((bubble) => bubble.text === "command 299").length, 1);
  await run.close();
});

test("the minimize button closes the command center only, and a refusal shows a notice", async () => {
  const run = await openCenter(browser(), { answers: { close_window: { error: "no such window" } } });
  await run.page.click("#close-dashboard-btn");
  await run.advance(600);
  assert.equal((await run.calls("close_window")).length, 1);
  assert.equal(await run.text("toast-title"), "Could not close the Command Center");
  assert.equal(await run.isHidden("proactive-toast"), false);
  await run.close();

  const overlay = await openCenter(browser(), { path: "/index.html", label: "main" });
  await overlay.page.evaluate(() => document.getElementById("close-dashboard-btn").click());
  await overlay.advance(100);
  assert.deepEqual(await overlay.calls("close_window"), []);
  await overlay.close();
});
