// One Chromium per test file, a fresh context per page: pages are served at
// http://halvex.test/ from exactly the embedded page set, every other request is aborted and
// counted, the page clock is installed and paused before navigation, and the stub bridge and
// audio recorder are in place before any page script runs.
import fs from "node:fs";
import path from "node:path";
import { after, before } from "node:test";
import { chromium } from "playwright-core";
import { ipcCommandNames, loadPageSet } from "./assets.mjs";

export const ORIGIN = "http://halvex.test";
export const CHROMIUM = process.env.VH_CHROMIUM || "/usr/bin/chromium";
export const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--autoplay-policy=no-user-gesture-required",
];

// Window sizes the shell gives the overlay and the command center.
export const SIZES = Object.freeze({
  bubble: { width: 120, height: 120 },
  card: { width: 520, height: 270 },
  toast: { width: 380, height: 450 },
  commandCenter: { width: 1000, height: 700 },
});

const STUB_SCRIPT = fs.readFileSync(new URL("./stub_bridge.js", import.meta.url), "utf8");
const AUDIO_SCRIPT = fs.readFileSync(new URL("./fake_audio.js", import.meta.url), "utf8");
const PAGE_SET = loadPageSet();
const COMMANDS = ipcCommandNames();

// Every part present, so a page does not start the first-run download unless a test asks.
const DEFAULT_ANSWERS = Object.freeze({
  check_dependencies: { value: { whisper_cli: true, whisper_model: true, piper_cli: true, piper_model: true } },
});

export async function launchBrowser() {
  // launch() gives each browser a new, empty profile folder of its own.
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
}

function initScript(source, argument) {
  return `(${source.trim().replace(/;$/, "")})(${JSON.stringify(argument)});`;
}

// One browser for the calling test file: launched before its tests, closed after them.
// Returns a function that gives the browser.
export function browserForFile() {
  let browser = null;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    if (browser) await browser.close();
  });
  return () => browser;
}

// A new context and page; with `clock`, the page's clock installed at 0 and paused at 1 s. The
// installed clock runs until the pause, so on a busy machine more than a second can pass between
// the two calls and the pause would lie in the past; the page is then made again.
async function newPageWithClock(browser, contextOptions, clock) {
  for (let attempt = 1; ; attempt++) {
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    if (!clock) return { context, page };
    try {
      await page.clock.install({ time: 0 });
      await page.clock.pauseAt(1000);
      return { context, page };
    } catch (error) {
      await context.close();
      if (attempt === 3 || !String(error).includes("Cannot fast-forward to the past")) throw error;
    }
  }
}

// Opens a page. Options:
//   path       "/index.html" (default) or another served path with its query
//   label      the window label of the stub bridge ("main")
//   install    "now" (default), "never", or a page time in ms after which the bridge appears
//   answers    {command: {value} | {error} | {delay, value|error} | {hold: true}}
//   audio      "record" (default), "absent", "throws", "real"
//   seed       a number for a seeded Math.random, or null
//   viewport   {width, height}; by default the bubble for index.html, else the command center
//   blockFonts abort /vendor/fonts/ requests
//   clock      false to keep the browser's real clock (benchmarks)
//   initScripts more init scripts (source text), run after the stub and the recorder
export async function openPage(browser, options = {}) {
  const pagePath = options.path || "/index.html";
  const viewport =
    options.viewport || (pagePath.startsWith("/index.html") && !pagePath.includes("command_center") ? SIZES.bubble : SIZES.commandCenter);
  const { context, page } = await newPageWithClock(
    browser,
    { locale: "en-US", timezoneId: "UTC", viewport },
    options.clock !== false
  );
  const outside = [];
  const blocked = [];
  const console_ = [];
  const errors = [];
  page.on("console", (message) => console_.push({ type: message.type(), text: message.text() }));
  page.on("pageerror", (error) => errors.push(String(error)));

  await page.addInitScript(
    initScript(STUB_SCRIPT, {
      label: options.label || "main",
      install: options.install === undefined ? "now" : options.install,
      commands: COMMANDS,
      answers: { ...DEFAULT_ANSWERS, ...(options.answers || {}) },
      seed: options.seed === undefined ? null : options.seed,
    })
  );
  await page.addInitScript(initScript(AUDIO_SCRIPT, options.audio || "record"));
  for (const script of options.initScripts || []) await page.addInitScript(script);
  await page.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) {
      outside.push(url.href);
      return route.abort();
    }
    if (options.blockFonts && url.pathname.startsWith("/vendor/fonts/")) {
      blocked.push(url.pathname);
      return route.abort();
    }
    const file = PAGE_SET.get(url.pathname);
    if (!file) return route.fulfill({ status: 404, body: "not in the page set" });
    return route.fulfill({ status: 200, body: file.body, contentType: file.contentType });
  });
  await page.goto(ORIGIN + pagePath);
  return new PageRun(page, context, { outside, blocked, console: console_, errors });
}

export class PageRun {
  constructor(page, context, seen) {
    this.page = page;
    this.context = context;
    this.seen = seen;
  }

  // Lets the page clock run by ms milliseconds (timers and animation frames included).
  async advance(ms) {
    await this.page.clock.runFor(ms);
  }

  async now() {
    return this.page.evaluate(() => performance.now());
  }

  async emit(event, payload) {
    await this.page.evaluate(([name, data]) => window.__stub.emit(name, data), [event, payload]);
  }

  async release(command, answer) {
    return this.page.evaluate(([name, data]) => window.__stub.release(name, data), [command, answer]);
  }

  // Calls of the page to the bridge, {cmd, args, t}; with names, only those commands.
  async calls(...names) {
    const calls = await this.page.evaluate(() => window.__stub.calls.filter((call) => call.cmd));
    return names.length ? calls.filter((call) => names.includes(call.cmd)) : calls;
  }

  async consoleLines(level) {
    const lines = await this.page.evaluate(() => window.__stub.console);
    return level ? lines.filter((line) => line.level === level) : lines;
  }

  // Evaluates fn(testApi, arg) in the page, with the controller's __test object.
  async withTest(fn, arg) {
    return this.page.evaluate(
      async ([source, data]) => {
        const { __test } = await import("/main.js");
        return (0, eval)(`(${source})`)(__test, data);
      },
      [fn.toString(), arg]
    );
  }

  async text(id) {
    return this.page.evaluate((elementId) => document.getElementById(elementId).textContent, id);
  }

  async isHidden(id) {
    return this.page.evaluate((elementId) => document.getElementById(elementId).classList.contains("hidden"), id);
  }

  // A screenshot into $VH_SCREENSHOT_DIR (when set); overlay pictures keep their transparency.
  async screenshot(name, { transparent = false } = {}) {
    const folder = process.env.VH_SCREENSHOT_DIR;
    const options = { omitBackground: transparent, animations: "allow" };
    if (folder) {
      fs.mkdirSync(folder, { recursive: true });
      options.path = path.join(folder, name);
    }
    return this.page.screenshot(options);
  }

  async close() {
    await this.context.close();
  }
}
