// The overlay: window sizes by voice state, the focus card, subtitles, the orb's launch lock,
// toasts and notices, the operations feed, and outside text staying text.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage, SIZES } from "./harness/browser.mjs";

const browser = browserForFile();

const SIZE_COMMANDS = ["show_bubble", "show_card", "show_toast_window"];

// Opens the overlay after its start-up calls, with the clock's origin at the return.
async function openOverlay(options = {}) {
  const run = await openPage(browser(), { viewport: SIZES.card, ...options });
  await run.advance(100);
  run.origin = await run.now();
  run.startCalls = (await run.calls()).length;
  return run;
}

// Size commands after the start-up, with times relative to the origin.
async function sizeLog(run) {
  return (await run.calls(...SIZE_COMMANDS)).filter((call) => call.t >= run.origin).map((call) => [call.cmd, call.t - run.origin]);
}

async function cardVisible(run) {
  return run.page.evaluate(() => {
    const card = document.getElementById("mini-card");
    return !card.classList.contains("hidden") && getComputedStyle(card).display !== "none" && Number(getComputedStyle(card).opacity) > 0.5;
  });
}

const voice = (state, transcript = "", message = "") => ({ state, transcript, message });

test("voice states size the window: card on each active state, the bubble 400 ms after idle", async () => {
  const run = await openOverlay();
  for (const [state, at] of [["listening", 0], ["processing", 100], ["speaking", 200], ["idle", 300]]) {
    await run.advance(at - ((await run.now()) - run.origin));
    await run.emit("voice-state-change", voice(state));
  }
  await run.advance(1000);
  assert.deepEqual(await sizeLog(run), [["show_card", 0], ["show_card", 100], ["show_card", 200], ["show_bubble", 700]]);
  await run.close();
});

test("listening 300 ms after idle keeps the card size and the card shown", async () => {
  const run = await openOverlay();
  await run.emit("voice-state-change", voice("idle"));
  await run.advance(300);
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(700);
  assert.deepEqual(await sizeLog(run), [["show_card", 300]]);
  assert.equal(await cardVisible(run), true);
  await run.close();
});

test("a listening state during the card's hide shows it again", async () => {
  const run = await openOverlay();
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(600);
  await run.emit("voice-state-change", voice("idle"));
  await run.advance(100);
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(1000);
  assert.equal(await cardVisible(run), true);
  // The entry tween has ended by page time alone: nothing is left to the browser's own clock.
  assert.equal(await run.page.evaluate(() => getComputedStyle(document.getElementById("mini-card")).opacity), "1");
  await run.close();
});

test("two listening states: two show_card, one wake-up tone", async () => {
  const run = await openOverlay();
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(50);
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(100);
  assert.deepEqual(await sizeLog(run), [["show_card", 0], ["show_card", 50]]);
  const oscillators = await run.page.evaluate(() =>
    window.__audio.contexts.flatMap((ctx) => ctx.record.nodes.filter((node) => node.kind === "oscillator").map((node) => node.frequency.events[0][1]))
  );
  assert.deepEqual(oscillators, [520, 349]);
  await run.close();
});

test("card texts follow the transcript and message", async () => {
  const run = await openOverlay();
  const cases = [
    [voice("listening", "", ""), { status: "Listening...", transcript: "...", feedback: "Awaiting voice input", subtitle: "Listening..." }],
    [voice("processing", "open notepad", "Executing command..."), { status: "Processing...", transcript: '"open notepad"', feedback: "Executing command...", subtitle: "Executing command..." }],
    [voice("processing", "", ""), { status: "Processing...", transcript: "...", feedback: "Thinking...", subtitle: "Processing..." }],
    [voice("speaking", "", "Done."), { status: "Speaking...", transcript: "...", feedback: "Done.", subtitle: "Processing..." }],
  ];
  for (const [payload, expected] of cases) {
    await run.emit("voice-state-change", payload);
    await run.advance(10);
    const seen = {
      status: await run.text("status-text"),
      transcript: await run.text("transcript-preview"),
      feedback: await run.text("action-feedback"),
      subtitle: await run.text("subtitles-text"),
    };
    assert.deepEqual(seen, expected, payload.state);
  }
  assert.equal(await run.text("diag-voice-status"), "SPEAKING");
  assert.equal(await run.page.evaluate(() => document.getElementById("diag-voice-status").className), "value glow-text");
  await run.close();
});

test("a failed show_card leaves the card unfilled and says why on the console", async () => {
  const run = await openOverlay({ answers: { show_card: { error: "no monitor" } } });
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(100);
  assert.equal(await cardVisible(run), false);
  assert.ok((await run.consoleLines("error")).some((line) => line.text === "Failed to resize overlay:  no monitor"));
  await run.close();
});

test("subtitle lines at 0 and 4,000 ms stay until 5 s after the second", async () => {
  const run = await openOverlay();
  const show = (text) => run.withTest((t, line) => t.showSubtitles("Halvex", line), text);
  await show("first");
  await run.advance(4000);
  await show("second");
  await run.advance(4900);
  assert.equal(await run.isHidden("subtitles-container"), false);
  await run.advance(450);
  assert.equal(await run.isHidden("subtitles-container"), true);
  assert.equal(await run.text("subtitles-speaker"), "HALVEX:");
  await run.close();
});

test("the subtitle close button hides the bar at once and stops speech", async () => {
  const run = await openOverlay({ viewport: SIZES.card });
  await run.withTest((t) => t.showSubtitles("User", "open notepad"));
  await run.advance(500);
  assert.equal(await run.page.evaluate(() => document.getElementById("subtitles-speaker").className), "user");
  await run.page.click("#close-subtitles-btn");
  assert.equal(await run.isHidden("subtitles-container"), true);
  assert.equal((await run.calls("stop_speech")).length, 1);
  await run.close();
});

test("the orb asks for the command center at most once per 2.5 s after the request ends", async () => {
  const run = await openOverlay({ viewport: SIZES.bubble, answers: { show_command_center: { delay: 50, value: null } } });
  const click = () => run.page.evaluate(() => document.getElementById("status-bubble").click());
  await click();
  await run.advance(1000);
  await click();
  await run.advance(1600);
  await click();
  const times = (await run.calls("show_command_center")).map((call) => call.t - run.origin);
  assert.deepEqual(times, [0, 2600]);
  await run.close();
});

// The rows share one page: the two "other" rows come first, while the button still reads
// "Open" as at load, and keep that text.
const TOASTS = [
  { type: "", action: "other", target: "x", icon: "bell", accept: "Open", sent: null, noClass: true },
  { type: "a b", action: "other", target: "x", icon: "bell", accept: "Open", sent: null, noClass: true },
  { type: "meeting", action: "none", target: "", icon: "calendar", accept: null, sent: null },
  { type: "warning", action: "launch_app", target: "code", icon: "alert-triangle", accept: "Launch", sent: "open code" },
  { type: "habit", action: "browser_visit", target: "search:weather today", icon: "sparkles", accept: "Open", sent: "search for weather today" },
  { type: "suggestion", action: "browser_visit", target: "weather", icon: "sparkles", accept: "Open", sent: "open website weather" },
  { type: "opportunity", action: "run_intent", target: "clean downloads", icon: "lightbulb", accept: "Execute", sent: "clean downloads" },
];

test("each suggestion shows its icon, accept button and command, and accept sends exactly that", async () => {
  const run = await openOverlay({ viewport: SIZES.toast });
  for (const row of TOASTS) {
    const sentBefore = (await run.calls("process_intent")).length;
    await run.emit("proactive-suggestion", { type: row.type, title: "Suggestion", message: "Message", action: row.action, target: row.target });
    await run.advance(100);
    const shown = await run.page.evaluate(() => {
      const toast = document.getElementById("proactive-toast");
      const accept = document.getElementById("toast-accept-btn");
      return {
        classes: toast.className,
        icon: document.getElementById("toast-icon").getAttribute("data-lucide"),
        iconDrawn: document.getElementById("toast-icon").tagName.toLowerCase(),
        accept: accept.classList.contains("hidden") ? null : accept.textContent,
        command: document.getElementById("toast-command").classList.contains("hidden") ? null : document.getElementById("toast-command").textContent,
        title: accept.getAttribute("title"),
      };
    });
    const label = `${row.type}/${row.action}`;
    assert.equal(shown.icon, row.icon, label);
    assert.equal(shown.iconDrawn, "svg", label);
    assert.equal(shown.accept, row.accept, label);
    assert.equal(shown.command, row.sent, label);
    assert.equal(shown.title, row.sent, label);
    assert.equal(shown.classes, row.noClass ? "" : row.type, label);
    if (row.accept !== null) {
      await run.page.evaluate(() => document.getElementById("toast-accept-btn").click());
      await run.advance(10);
    }
    const sent = (await run.calls("process_intent")).slice(sentBefore).map((call) => call.args.text);
    assert.deepEqual(sent, row.sent === null ? [] : [row.sent], label);
  }
  await run.close();
});

test("a second toast at 5,000 ms stays until 13,000 ms; sizes follow the voice state after a hide", async () => {
  const run = await openOverlay({ viewport: SIZES.toast });
  const suggestion = { type: "habit", title: "T", message: "M", action: "none", target: "" };
  await run.emit("proactive-suggestion", suggestion);
  await run.advance(5000);
  await run.emit("proactive-suggestion", suggestion);
  await run.advance(7990);
  assert.equal(await run.isHidden("proactive-toast"), false);
  await run.advance(20);
  assert.equal(await run.isHidden("proactive-toast"), true);
  await run.advance(460);
  assert.deepEqual(await sizeLog(run), [["show_toast_window", 0], ["show_toast_window", 5000], ["show_bubble", 13450]]);

  // Voice not idle: the card size comes back; a toast shown again within 450 ms: nothing.
  await run.emit("voice-state-change", voice("speaking"));
  await run.emit("proactive-suggestion", suggestion);
  await run.advance(10);
  await run.page.click("#toast-decline-btn");
  await run.advance(460);
  await run.emit("proactive-suggestion", suggestion);
  await run.advance(10);
  await run.page.click("#close-toast-btn");
  await run.advance(200);
  await run.emit("proactive-suggestion", suggestion);
  await run.advance(500);
  const tail = (await sizeLog(run)).slice(3).map(([cmd]) => cmd);
  assert.deepEqual(tail, ["show_card", "show_toast_window", "show_card", "show_toast_window", "show_toast_window"]);
  await run.close();
});

test("in the command center a suggestion shows over the dashboard with no size command", async () => {
  const run = await openPage(browser(), { path: "/command_center.html" });
  await run.advance(100);
  await run.emit("proactive-suggestion", { type: "warning", title: "T", message: "M", action: "launch_app", target: "code" });
  await run.advance(9000);
  await run.emit("voice-state-change", voice("listening"));
  await run.advance(1000);
  assert.deepEqual(await run.calls(...SIZE_COMMANDS), []);
  const lines = await run.page.evaluate(() => [...document.querySelectorAll("#mc-terminal-logs .log-line")].map((line) => [line.className, line.textContent]));
  assert.equal(lines.at(-1)[0], "log-line learning");
  assert.match(lines.at(-1)[1], / - Proactive suggestion: T$/);
  await run.close();
});

test("the operations feed keeps 50 lines, with the time and a known kind", async () => {
  const run = await openPage(browser(), { path: "/command_center.html" });
  const lines = await run.withTest((t) => {
    for (let i = 1; i <= 49; i += 1) t.addMcTerminalLog(`line ${i}`, i === 49 ? "bogus kind" : "swarm");
    return [...document.querySelectorAll("#mc-terminal-logs .log-line")].map((line) => [line.className, line.textContent]);
  });
  assert.equal(lines.length, 50);
  assert.deepEqual(lines[0], ["log-line swarm", "Swarm coordinator monitoring 6 agents."]);
  assert.deepEqual(lines[49][0], "log-line system");
  assert.match(lines[49][1], /^\d{1,2}:\d{2}:\d{2}\s?[AP]M - line 49$/);
  await run.close();
});

// Each rejection that the user must see, by the command and the action that sends it.
const NOTICES = [
  {
    name: "show_command_center",
    act: (run) => run.page.evaluate(() => document.getElementById("status-bubble").click()),
    title: "Could not open the Command Center",
  },
  {
    name: "toggle_developer_console",
    act: (run) => run.page.keyboard.press("Control+Shift+A"),
    title: "Could not open the developer console",
  },
  {
    name: "stop_speech",
    act: async (run) => {
      await run.withTest((t) => t.showSubtitles("Halvex", "hello"));
      await run.page.evaluate(() => document.getElementById("close-subtitles-btn").click());
    },
    title: "Could not stop speech",
  },
  {
    name: "process_intent",
    act: async (run) => {
      await run.emit("proactive-suggestion", { type: "opportunity", title: "T", message: "M", action: "run_intent", target: "clean downloads" });
      await run.advance(10);
      await run.page.evaluate(() => document.getElementById("toast-accept-btn").click());
    },
    title: "Command failed",
  },
];

test("each rejection the user must know of shows its notice", async () => {
  const answers = Object.fromEntries(NOTICES.map((row) => [row.name, { error: `${row.name} broke` }]));
  const run = await openOverlay({ viewport: SIZES.toast, answers });
  for (const row of NOTICES) {
    await row.act(run);
    await run.advance(100);
    const notice = await run.page.evaluate(() => ({
      hidden: document.getElementById("proactive-toast").classList.contains("hidden"),
      type: document.getElementById("proactive-toast").className,
      title: document.getElementById("toast-title").textContent,
      message: document.getElementById("toast-message").textContent,
      accept: document.getElementById("toast-accept-btn").classList.contains("hidden"),
      icon: document.getElementById("toast-icon").getAttribute("data-lucide"),
    }));
    assert.deepEqual(notice, { hidden: false, type: "warning", title: row.title, message: `${row.name} broke`, accept: true, icon: "alert-triangle" }, row.name);
    const feed = await run.page.evaluate(() => document.getElementById("mc-terminal-logs").textContent);
    assert.ok(!feed.includes("Proactive suggestion: " + row.title), row.name);
    await run.advance(8000);
    assert.equal(await run.isHidden("proactive-toast"), true, row.name);
    await run.advance(500);
  }
  await run.close();
});

const PAYLOAD = '<img src=x onerror="window.p=1">';

test("outside text shows literally everywhere and never becomes markup", async () => {
  const run = await openOverlay({
    viewport: SIZES.toast,
    answers: { check_dependencies: { value: { whisper_cli: false } }, download_dependencies: { hold: true } },
  });
  const before = await run.page.evaluate(() => document.querySelectorAll("img").length);
  await run.emit("voice-state-change", voice("processing", PAYLOAD, PAYLOAD));
  await run.emit("dialogue-event", { sender: PAYLOAD, message: PAYLOAD });
  await run.emit("proactive-suggestion", { type: PAYLOAD, title: PAYLOAD, message: PAYLOAD, action: "run_intent", target: PAYLOAD });
  await run.emit("dependency-setup-status", { step: 1, total: 5, message: PAYLOAD, percent: PAYLOAD });
  await run.advance(500);
  const seen = await run.page.evaluate(() =>
    ["transcript-preview", "action-feedback", "subtitles-text", "toast-title", "toast-message", "toast-command", "setup-status-text"].map((id) => document.getElementById(id).textContent)
  );
  assert.deepEqual(seen, [`"${PAYLOAD}"`, PAYLOAD, PAYLOAD, PAYLOAD, PAYLOAD, PAYLOAD, PAYLOAD]);
  assert.equal(await run.text("subtitles-speaker"), `${PAYLOAD.toUpperCase()}:`);
  assert.equal(await run.page.evaluate(() => document.querySelectorAll("img").length), before);
  assert.equal(await run.page.evaluate(() => window.p), undefined);

  // Malformed payloads show empty text and throw nothing.
  await run.emit("voice-state-change", { state: "listening", transcript: { a: 1 }, message: ["x"] });
  await run.emit("proactive-suggestion", { type: 5, title: null, message: 7, action: false, target: {} });
  await run.emit("dependency-setup-status", null);
  await run.advance(100);
  assert.equal(await run.text("transcript-preview"), "...");
  assert.equal(await run.text("toast-message"), "7");
  assert.deepEqual(run.seen.errors, []);
  await run.close();
});

// The shapes the overlay reported to the shell, each a list of rounded rectangles.
async function shapeReports(run) {
  return run.page.evaluate(() => window.__stub.calls.filter((call) => call.op === "window.set_shape").map((call) => call.args[0]));
}

const byWidth = (parts, width) => parts.find((part) => part.width === width);

// The browser resizes its viewport on its own frames: waits (in real time) for the report that
// puts the orb at this x, then gives the latest report.
async function shapeWithOrbAt(run, x) {
  await run.page.waitForFunction(
    (orbX) => {
      const reports = window.__stub.calls.filter((call) => call.op === "window.set_shape");
      const last = reports.at(-1);
      return Boolean(last && last.args[0].some((part) => part.width === 80 && part.x === orbX));
    },
    x,
    { timeout: 10000, polling: 50 }
  );
  return (await shapeReports(run)).at(-1);
}

test("the overlay reports what it draws: the orb's circle, then the card and the bar while they show", async () => {
  const run = await openOverlay({ viewport: SIZES.bubble });
  const orbOnly = [{ x: 28, y: 28, width: 80, height: 80, radius: 40 }];
  assert.deepEqual((await shapeReports(run)).at(-1), orbOnly);

  await run.emit("voice-state-change", voice("listening"));
  await run.page.setViewportSize(SIZES.card);
  await run.advance(600);
  await shapeWithOrbAt(run, 428);
  const withCard = (await shapeReports(run)).at(-1);
  // Each part where it rests, in window pixels: the card beside the orb, the bar along the top.
  assert.deepEqual(byWidth(withCard, 80), { x: 428, y: 178, width: 80, height: 80, radius: 40 });
  assert.deepEqual(byWidth(withCard, 380), { x: 32, y: 98, width: 380, height: 160, radius: 20 });
  const bar = withCard.find((part) => part.y === 12);
  assert.ok(bar && bar.x === 12 && bar.width === SIZES.card.width - 24, JSON.stringify(withCard));
  assert.equal(withCard.length, 3);

  // Nothing changes: nothing is sent again.
  const count = (await shapeReports(run)).length;
  await run.advance(1000);
  assert.equal((await shapeReports(run)).length, count);

  await run.emit("voice-state-change", voice("idle"));
  await run.advance(500);
  await run.page.setViewportSize(SIZES.bubble);
  await run.advance(100);
  assert.deepEqual(await shapeWithOrbAt(run, 28), orbOnly);
  await run.close();
});

test("a shown toast is reported with the parts beside it, a hidden one is not", async () => {
  const run = await openOverlay({ viewport: SIZES.toast });
  await run.emit("proactive-suggestion", { type: "meeting", title: "Stand-up", message: "In 5 minutes", action: "none", target: "" });
  await run.advance(600);
  const shown = (await shapeReports(run)).at(-1);
  const toast = byWidth(shown, 330);
  assert.ok(toast, JSON.stringify(shown));
  assert.equal(toast.x, SIZES.toast.width - 30 - 330);
  await run.advance(8000);
  assert.equal(byWidth((await shapeReports(run)).at(-1), 330), undefined);
  await run.close();
});

test("the command center reports no shape", async () => {
  const run = await openPage(browser(), { path: "/command_center.html" });
  await run.advance(1000);
  await run.emit("proactive-suggestion", { type: "habit", title: "Break", message: "Stretch", action: "none", target: "" });
  await run.advance(600);
  assert.deepEqual(await shapeReports(run), []);
  await run.close();
});
