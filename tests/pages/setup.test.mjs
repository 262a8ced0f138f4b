// First-run set-up: the check, the download, the progress overlay and its window sizes.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage, SIZES } from "./harness/browser.mjs";

const browser = browserForFile();

const MISSING = { whisper_cli: true, whisper_model: true, piper_cli: true, piper_model: false };

async function overlayView(run) {
  return run.page.evaluate(() => {
    const overlay = document.getElementById("setup-overlay");
    return {
      shown: !overlay.classList.contains("hidden"),
      status: document.getElementById("setup-status-text").textContent,
      pct: document.getElementById("setup-progress-pct").textContent,
      width: document.getElementById("setup-progress-fill").style.width,
    };
  });
}

test("all parts present: no overlay, no download, one console line", async () => {
  const run = await openPage(browser());
  await run.advance(500);
  assert.deepEqual(await run.calls("download_dependencies"), []);
  assert.equal((await overlayView(run)).shown, false);
  assert.ok((await run.consoleLines("log")).some((line) => line.text === "All dependencies present."));
  assert.equal(await run.page.evaluate(() => window.__stub.listens.some((entry) => entry.event === "dependency-setup-status")), false);
  await run.close();
});

test("progress events fill the overlay; success fades it out and stops listening", async () => {
  const run = await openPage(browser(), {
    viewport: SIZES.toast,
    answers: { check_dependencies: { value: MISSING }, download_dependencies: { hold: true } },
  });
  await run.advance(100);
  assert.equal((await overlayView(run)).shown, false, "nothing shows before the first event");
  const steps = [
    [{ step: 4, total: 5, message: "Downloading voice model (ONNX)...", percent: 10 }, "10%", "10%"],
    [{ step: 5, total: 5, message: "Downloading voice configuration...", percent: 10 }, "10%", "10%"],
    [{ step: 5, total: 5, message: "Setup complete! Ready to start VORN OS.", percent: 100 }, "100%", "100%"],
  ];
  for (const [payload, pct, width] of steps) {
    await run.emit("dependency-setup-status", payload);
    await run.advance(50);
    assert.deepEqual(await overlayView(run), { shown: true, status: payload.message, pct, width }, payload.message);
  }
  await run.release("download_dependencies", { value: null });
  await run.advance(700);
  assert.equal((await overlayView(run)).shown, true, "still fading");
  await run.advance(200);
  assert.equal((await overlayView(run)).shown, false);
  assert.equal(await run.page.evaluate(() => window.__stub.listenerCount("dependency-setup-status")), 0);
  await run.emit("dependency-setup-status", { step: 1, total: 5, message: "late", percent: 50 });
  await run.advance(50);
  assert.deepEqual(await overlayView(run), { shown: false, status: "Setup complete! Ready to start VORN OS.", pct: "100%", width: "100%" });
  const logs = (await run.consoleLines("log")).map((line) => line.text);
  assert.ok(logs.includes("Dependencies missing. Showing setup overlay..."));
  assert.ok(logs.includes("Setup finished successfully!"));
  await run.close();
});

test("an extraction at 50 % followed by a download at 10 % moves the bar back", async () => {
  const run = await openPage(browser(), {
    viewport: SIZES.toast,
    answers: { check_dependencies: { value: MISSING }, download_dependencies: { hold: true } },
  });
  await run.advance(100);
  await run.emit("dependency-setup-status", { step: 3, total: 5, message: "Extracting text-to-speech engine...", percent: 50 });
  await run.advance(500);
  await run.screenshot("overlay-setup.png", { transparent: true });
  assert.equal((await overlayView(run)).width, "50%");
  await run.emit("dependency-setup-status", { step: 4, total: 5, message: "Downloading voice model (ONNX)...", percent: 10 });
  await run.advance(50);
  assert.equal((await overlayView(run)).width, "10%");
  await run.close();
});

test("a failed download hides the overlay at once, shows a notice and stops listening", async () => {
  const run = await openPage(browser(), {
    viewport: SIZES.toast,
    answers: { check_dependencies: { value: MISSING }, download_dependencies: { hold: true } },
  });
  await run.advance(100);
  await run.emit("dependency-setup-status", { step: 4, total: 5, message: "Downloading voice model (ONNX)...", percent: 10 });
  await run.advance(50);
  await run.release("download_dependencies", { error: "Failed to download en_US-lessac-medium.onnx: the server answered 404" });
  await run.advance(1);
  assert.equal((await overlayView(run)).shown, false);
  await run.advance(100);
  assert.equal(await run.text("toast-title"), "Voice setup failed");
  assert.equal(await run.text("toast-message"), "Failed to download en_US-lessac-medium.onnx: the server answered 404");
  assert.ok((await run.consoleLines("warn")).some((line) => line.text.startsWith("Error in dependency setup:")));
  assert.equal(await run.page.evaluate(() => window.__stub.listenerCount("dependency-setup-status")), 0);
  await run.close();
});

test("a failed check shows no overlay and starts no download", async () => {
  const run = await openPage(browser(), { answers: { check_dependencies: { error: "no data folder" } } });
  await run.advance(200);
  assert.deepEqual(await run.calls("download_dependencies"), []);
  assert.equal((await overlayView(run)).shown, false);
  assert.ok((await run.consoleLines("warn")).some((line) => line.text === "Error in dependency setup: no data folder"));
  await run.close();
});

test("a download that resolves with no event never shows the overlay", async () => {
  const run = await openPage(browser(), { answers: { check_dependencies: { value: MISSING }, download_dependencies: { delay: 300, value: null } } });
  const shownAt = [];
  for (let i = 0; i < 8; i += 1) {
    await run.advance(50);
    shownAt.push((await overlayView(run)).shown);
  }
  assert.deepEqual(shownAt, Array(8).fill(false));
  assert.equal((await run.calls("download_dependencies")).length, 1);
  await run.close();
});

test("overlay role: the toast size before the overlay shows, the bubble after; no card size meanwhile", async () => {
  const run = await openPage(browser(), {
    viewport: SIZES.toast,
    answers: { check_dependencies: { value: MISSING }, download_dependencies: { hold: true } },
  });
  await run.advance(100);
  const origin = await run.now();
  await run.emit("dependency-setup-status", { step: 4, total: 5, message: "Downloading voice model (ONNX)...", percent: 10 });
  await run.advance(50);
  await run.emit("voice-state-change", { state: "listening", transcript: "", message: "" });
  await run.advance(50);
  assert.equal(await run.text("status-text"), "Listening...", "the card still fills");
  await run.emit("voice-state-change", { state: "idle", transcript: "", message: "" });
  await run.advance(600);
  await run.release("download_dependencies", { value: null });
  await run.advance(1000);
  const sizes = (await run.calls("show_bubble", "show_card", "show_toast_window")).filter((call) => call.t >= origin).map((call) => call.cmd);
  assert.deepEqual(sizes, ["show_toast_window", "show_bubble"]);
  await run.close();
});

test("command center: the download runs with no overlay and no size command", async () => {
  const run = await openPage(browser(), {
    path: "/command_center.html",
    answers: { check_dependencies: { value: MISSING }, download_dependencies: { error: "offline" } },
  });
  await run.advance(200);
  await run.emit("dependency-setup-status", { step: 4, total: 5, message: "x", percent: 10 });
  await run.advance(200);
  assert.equal((await run.calls("download_dependencies")).length, 1);
  assert.equal(await run.page.evaluate(() => document.getElementById("setup-overlay")), null);
  assert.deepEqual(await run.calls("show_bubble", "show_card", "show_toast_window"), []);
  const line = await run.page.evaluate(() => {
    const element = [...document.querySelectorAll("#mc-terminal-logs .log-line")].at(-1);
    return [element.className, element.textContent];
  });
  assert.equal(line[0], "log-line error");
  assert.match(line[1], / - Voice setup failed: offline$/);
  await run.close();
});
