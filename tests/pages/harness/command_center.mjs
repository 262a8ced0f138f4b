// Opening the command center for the dashboard tests, and small readers of its DOM.
import { openPage } from "./browser.mjs";

// Opens command_center.html and lets its start-up run for 100 ms of page time.
export async function openCenter(browser, options = {}) {
  const run = await openPage(browser, { path: "/command_center.html", ...options });
  await run.advance(100);
  run.origin = await run.now();
  return run;
}

// Clicks a tab pill and lets the fades finish.
export async function showTab(run, tab) {
  await run.page.evaluate((name) => document.querySelector(`.nav-tab[data-tab="${name}"]`).click(), tab);
  await run.advance(700);
}

// The feed's lines as {kind, text} with the time prefix removed.
export async function feedLines(run) {
  return run.page.evaluate(() =>
    Array.from(document.querySelectorAll("#mc-terminal-logs .log-line")).map((line) => ({
      kind: line.className.replace("log-line", "").trim(),
      text: line.textContent.replace(/^\d{1,2}:\d{2}:\d{2}\s[AP]M - /, ""),
    }))
  );
}

export async function bubbles(run) {
  return run.page.evaluate(() =>
    Array.from(document.querySelectorAll("#chat-logs .chat-bubble")).map((bubble) => ({
      className: bubble.className,
      text: bubble.firstElementChild.textContent,
      meta: bubble.children[1].textContent,
    }))
  );
}

// An element's text and classes.
export async function look(run, id) {
  return run.page.evaluate((elementId) => {
    const element = document.getElementById(elementId);
    return { text: element.textContent, className: element.className, title: element.getAttribute("title") };
  }, id);
}

// Types into the command field and presses Enter.
export async function typeCommand(run, text) {
  await run.page.fill("#manual-text-input", text);
  await run.page.press("#manual-text-input", "Enter");
}

// A whole get_mission_control_data answer, with the given fields replaced.
export function missionData(overrides = {}) {
  return {
    system_cpu: 12.34,
    system_memory: 45.6,
    process_memory: 96.2,
    disk_free: 130,
    battery_health: 98,
    nodes_count: 12,
    edges_count: 7,
    stt_latency: 250,
    action_latency: 120,
    groq_latency: 850,
    unmeasured_latencies: [],
    corrections_count: 3,
    habits: [],
    success_rate: 100,
    agent_activity: {},
    active_goal: "No Active Goal",
    health_score: 100,
    ...overrides,
  };
}
