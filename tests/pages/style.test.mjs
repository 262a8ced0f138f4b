// The style sheet in both window modes, the fonts, and the screenshots a reviewer looks at.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage, SIZES } from "./harness/browser.mjs";

const browser = browserForFile();

function computed(run, rows) {
  return run.page.evaluate((list) => {
    return list.map(([selector, property]) => {
      const element = selector === "html" ? document.documentElement : document.querySelector(selector);
      if (property === "size") {
        return `${element.offsetWidth} x ${element.offsetHeight}`;
      }
      return getComputedStyle(element)[property];
    });
  }, rows);
}

async function checkTable(run, table) {
  const seen = await computed(run, table.map(([selector, property]) => [selector, property]));
  table.forEach(([selector, property, expected], i) => assert.equal(seen[i], expected, `${selector} ${property}`));
}

test("overlay window: transparent page, hidden dashboard, the bubble, card, bar and set-up layer", async () => {
  const run = await openPage(browser(), { viewport: SIZES.card });
  await run.advance(100);
  await run.emit("voice-state-change", { state: "listening", transcript: "", message: "" });
  await run.advance(1500);
  await checkTable(run, [
    ["html", "backgroundColor", "rgba(0, 0, 0, 0)"],
    ["body", "backgroundColor", "rgba(0, 0, 0, 0)"],
    ["#bg-canvas", "display", "none"],
    ["#dashboard", "display", "none"],
    ["#overlay-shield", "pointerEvents", "none"],
    ["#status-bubble", "size", "80 x 80"],
    ["#mini-card", "size", "380 x 160"],
    ["#subtitles-container", "top", "12px"],
    ["#subtitles-container", "left", "12px"],
    ["#subtitles-container", "right", "12px"],
    ["#setup-overlay", "zIndex", "99999"],
    ["body", "fontFamily", "Outfit, sans-serif"],
  ]);
  // The bar and the card never overlap, and the orb sits 12 px from the corner.
  const boxes = await run.page.evaluate(() =>
    ["subtitles-container", "mini-card", "status-bubble"].map((id) => {
      const box = document.getElementById(id).getBoundingClientRect().toJSON();
      return Object.fromEntries(Object.entries(box).map(([key, value]) => [key, Math.round(value)]));
    })
  );
  assert.ok(boxes[0].bottom <= boxes[1].top, `bar ends at ${boxes[0].bottom}, card starts at ${boxes[1].top}`);
  assert.equal(boxes[2].right, 520 - 12);
  assert.equal(boxes[2].bottom, 270 - 12);
  assert.equal(boxes[1].right + 16, boxes[2].left);
  await run.screenshot("overlay-card-listening.png", { transparent: true });
  await run.close();
});

test("command center: dark page, the dashboard shown even with hidden, and the status values", async () => {
  const run = await openPage(browser(), { path: "/command_center.html" });
  await run.advance(100);
  await run.page.evaluate(() => {
    document.getElementById("dashboard").classList.add("hidden");
    const health = document.getElementById("diag-health");
    const red = health.cloneNode();
    red.id = "probe-red";
    red.className = "value red";
    const yellow = health.cloneNode();
    yellow.id = "probe-yellow";
    yellow.className = "value yellow";
    health.after(red, yellow);
  });
  await checkTable(run, [
    ["body", "backgroundColor", "rgb(11, 15, 25)"],
    ["#dashboard", "display", "flex"],
    ["#dashboard", "opacity", "1"],
    ["#status-bubble", "display", "block"],
    ["#assistant-container", "display", "none"],
    [".nav-tab.active", "color", "rgb(0, 245, 255)"],
    ["#command-footer", "height", "64px"],
    ["#probe-red", "color", "rgb(244, 63, 94)"],
    ["#probe-yellow", "color", "rgb(245, 158, 11)"],
  ]);
  const bubbleShown = await run.page.evaluate(() => document.getElementById("status-bubble").getBoundingClientRect().width > 0 && document.getElementById("status-bubble").checkVisibility());
  assert.equal(bubbleShown, false);
  await run.close();
});

test("a hidden toast keeps its 330 px box, invisible and not clickable", async () => {
  const run = await openPage(browser(), { viewport: SIZES.toast });
  await checkTable(run, [
    ["#proactive-toast", "width", "330px"],
    ["#proactive-toast", "opacity", "0"],
    ["#proactive-toast", "pointerEvents", "none"],
  ]);
  await run.close();
});

test("without the embedded fonts every box keeps its height", async () => {
  const heights = async (options) => {
    const run = await openPage(browser(), { path: "/command_center.html", ...options });
    await run.advance(100);
    const values = await run.page.evaluate(() =>
      ["command-header", "command-footer", "card-swarm-states", "card-hardware-stats", "mc-terminal-logs"].map(
        (id) => document.getElementById(id).getBoundingClientRect().height
      )
    );
    const fonts = await run.page.evaluate(() => [...document.fonts].filter((font) => font.status === "loaded").map((font) => `${font.family} ${font.weight}`));
    await run.close();
    return { values, fonts, blocked: run.seen.blocked };
  };
  const withFonts = await heights({});
  const without = await heights({ blockFonts: true });
  assert.ok(withFonts.fonts.includes('"Outfit" 400') || withFonts.fonts.includes("Outfit 400"), withFonts.fonts.join(", "));
  assert.ok(withFonts.fonts.some((font) => font.includes("JetBrains Mono")));
  assert.ok(without.blocked.length > 0);
  assert.deepEqual(without.values, withFonts.values);
});

test("screenshots: card while speaking, toast, notice, and the command center at both sizes", async () => {
  const card = await openPage(browser(), { viewport: SIZES.card, seed: 8 });
  await card.emit("presence-state-change", { state: "Speaking" });
  await card.emit("voice-state-change", { state: "speaking", transcript: "what is on my calendar", message: "" });
  await card.emit("dialogue-event", {
    sender: "Vorn",
    message: "You have two meetings today: the design review at eleven and a call with the build team at four.",
  });
  await card.advance(1000);
  assert.equal(await card.text("subtitles-speaker"), "HALVEX:");
  await card.screenshot("overlay-card-speaking.png", { transparent: true });
  await card.close();

  const toast = await openPage(browser(), { viewport: SIZES.toast, seed: 9 });
  await toast.emit("proactive-suggestion", {
    type: "warning",
    title: "Focus time",
    message: "You usually open your editor at this hour. Start the coding session?",
    action: "launch_app",
    target: "code",
  });
  await toast.advance(1000);
  await toast.screenshot("overlay-toast-launch.png", { transparent: true });
  await toast.close();

  const notice = await openPage(browser(), { viewport: SIZES.toast, seed: 10, answers: { show_command_center: { error: "the command center window could not be created" } } });
  await notice.page.evaluate(() => document.getElementById("status-bubble").click());
  await notice.advance(1000);
  assert.equal(await notice.text("toast-title"), "Could not open the Command Center");
  await notice.screenshot("overlay-notice-error.png", { transparent: true });
  await notice.close();

  for (const size of [SIZES.commandCenter, { width: 800, height: 600 }]) {
    const run = await openPage(browser(), { path: "/command_center.html", viewport: size, seed: 11 });
    await run.advance(1500);
    // Nothing in the six cards spills out of its card.
    const spills = await run.page.evaluate(() => {
      const out = [];
      for (const card of document.querySelectorAll(".spatial-card")) {
        const box = card.getBoundingClientRect();
        for (const child of card.querySelectorAll(".agent-row, .meter, .latency-row, .stat-box, .card-title, .card-badge, .status-indicator-mc")) {
          const inner = child.getBoundingClientRect();
          if (inner.bottom > box.bottom + 0.5 || inner.right > box.right + 0.5) out.push(`${card.id}: ${child.className}`);
        }
      }
      return out;
    });
    assert.deepEqual(spills, [], `${size.width}x${size.height}`);
    await run.screenshot(`cc-at-load-${size.width}x${size.height}.png`);
    await run.close();
  }
});

test("overlay screenshots are transparent in all four corners", async () => {
  const run = await openPage(browser(), { viewport: SIZES.card, seed: 12 });
  await run.emit("voice-state-change", { state: "listening", transcript: "", message: "" });
  await run.advance(800);
  const png = await run.screenshot("overlay-corners-check.png", { transparent: true });
  await run.close();
  const check = await openPage(browser(), { path: "/command_center.html" });
  const alphas = await check.page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const ctx = canvas.getContext("2d");
    ctx.drawImage(image, 0, 0);
    const w = image.width - 1;
    const h = image.height - 1;
    return [[0, 0], [w, 0], [0, h], [w, h]].map(([x, y]) => ctx.getImageData(x, y, 1, 1).data[3]);
  }, png.toString("base64"));
  await check.close();
  assert.deepEqual(alphas, [0, 0, 0, 0]);
});
