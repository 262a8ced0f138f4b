// The developer console: developer-log entries by component (150 per tab, searchable), the
// voice state and the pipeline's latest figures, and the process figures polled every 2 s.
// It only displays; nothing here changes the assistant.
import { asText, byId, clearStale, makeEl, markStale, pickClass } from "./js/dom.js";
import { errorText, listen } from "./js/native.js";
import { invokeOnce } from "./js/single_flight.js";

// Without the shell's bridge the console shows these figures.
export const CONSOLE_FALLBACKS = Object.freeze({
  get_system_stats: () => ({ cpu_usage: 0.5, ram_usage: 112.4 }),
});
export const LOG_KEYS = Object.freeze(["voice", "wakeword", "intent", "actions", "memory", "planner", "groq"]);
export const LOG_CAP = 150;
const LEVELS = ["info", "warn", "error"];
const POLL_MS = 2000;
const STATE_COLOURS = Object.freeze({ idle: "var(--accent-green)", listening: "var(--accent-cyan)" });

// A Map, so a tab named like an object's own members ("constructor") is just an unknown tab.
export const logsStore = new Map(LOG_KEYS.map((key) => [key, []]));
let activeTab = "voice";

export function tabKey(tab) {
  return asText(tab).toLowerCase().replace(" ", "");
}

export function updateBadges() {
  for (const [key, entries] of logsStore) {
    const badge = byId(`badge-${key}`);
    if (badge) badge.textContent = String(entries.length);
  }
}

function logLine(entry) {
  const level = asText(entry.level);
  const levelClass = pickClass(LEVELS, level.toLowerCase());
  const line = makeEl("div", levelClass ? `log-line ${levelClass}` : "log-line");
  lineEntries.set(line, entry);
  line.appendChild(makeEl("span", "time", new Date(entry.timestamp).toLocaleTimeString()));
  line.appendChild(makeEl("span", "level", `[${level}]`));
  line.appendChild(makeEl("span", "msg", entry.message));
  return line;
}

function currentQuery() {
  return (byId("log-search")?.value || "").trim().toLowerCase();
}

function matches(entry, query) {
  return !query || entry.message.toLowerCase().includes(query) || entry.level.toLowerCase().includes(query);
}

// Which entry each drawn line shows, so one arriving entry changes only its own line (and
// the line of the entry the cap pushed out) instead of redrawing the whole list.
const lineEntries = new WeakMap();

export function renderLogs() {
  const list = byId("logs-list");
  if (!list) return;
  const entries = logsStore.get(activeTab);
  if (!entries) return;
  const query = currentQuery();
  list.replaceChildren(...entries.filter((entry) => matches(entry, query)).map(logLine));
  list.scrollTop = list.scrollHeight;
}

export function onDevLog(payload) {
  const entries = logsStore.get(tabKey(payload && payload.tab));
  if (!entries) return;
  const timestamp = Number(payload.timestamp);
  const entry = {
    level: asText(payload.level),
    message: asText(payload.message),
    timestamp: Number.isFinite(timestamp) && timestamp > 0 ? timestamp : Date.now(),
  };
  entries.push(entry);
  const dropped = entries.length > LOG_CAP ? entries.shift() : null;
  updateBadges();
  if (logsStore.get(activeTab) === entries) showArrival(entry, dropped);
}

// The active tab's list after one arrival: the dropped entry's line goes, the new one comes.
function showArrival(entry, dropped) {
  const list = byId("logs-list");
  if (!list) return;
  const first = list.firstElementChild;
  if (dropped && first && lineEntries.get(first) === dropped) first.remove();
  if (matches(entry, currentQuery())) list.appendChild(logLine(entry));
  list.scrollTop = list.scrollHeight;
}

function showState(state) {
  const element = byId("top-state");
  if (!element) return;
  const text = asText(state);
  element.textContent = text;
  const lower = text.toLowerCase();
  element.style.color = Object.prototype.hasOwnProperty.call(STATE_COLOURS, lower) ? STATE_COLOURS[lower] : "var(--accent-purple)";
}

// "dev-perf" fields: element and form; each is shown only when the payload carries it.
const PERF_FIELDS = Object.freeze([
  ["cpu", "top-cpu", (n) => `${n.toFixed(1)} %`],
  ["ram", "top-ram", (n) => `${n.toFixed(1)} MB`],
  ["tts_latency", "metric-tts-latency", (n) => `${String(n)} ms`],
  ["vad_energy", "metric-vad-energy", (n) => n.toFixed(3)],
  ["whisper_latency", "metric-whisper-latency", (n) => `${String(n)} ms`],
  ["intent_score", "metric-intent-score", (n) => n.toFixed(2)],
  ["action_latency", "metric-action-latency", (n) => `${String(n)} ms`],
  ["memories_count", "metric-memories-count", (n) => String(n)],
]);

export function onDevPerf(payload) {
  if (!payload || typeof payload !== "object") return;
  for (const [field, id, form] of PERF_FIELDS) {
    const value = payload[field];
    if (typeof value !== "number" || !Number.isFinite(value)) continue;
    const element = byId(id);
    if (element) element.textContent = form(value);
  }
  if (payload.state !== undefined && payload.state !== null) showState(payload.state);
}

function selectTab(key) {
  activeTab = key;
  for (const button of document.querySelectorAll(".tab-btn")) button.classList.toggle("active", button.dataset.tab === key);
  const figures = key === "metrics";
  byId("metrics-panel").style.display = figures ? "grid" : "none";
  byId("logs-list").style.display = figures ? "none" : "";
  byId("filter-container").style.display = figures ? "none" : "";
  if (!figures) renderLogs();
}

export function setupTabListeners() {
  for (const button of document.querySelectorAll(".tab-btn")) {
    button.addEventListener("click", () => selectTab(button.dataset.tab));
  }
  byId("log-search")?.addEventListener("input", renderLogs);
  byId("clear-logs-btn")?.addEventListener("click", () => {
    const entries = logsStore.get(activeTab);
    if (!entries) return;
    entries.length = 0;
    updateBadges();
    renderLogs();
  });
}

const payloadOf = (handler) => (event) => handler(event ? event.payload : undefined);

export function setupBridgeEventListeners() {
  listen("dev-log", payloadOf(onDevLog));
  listen("dev-perf", payloadOf(onDevPerf));
  listen("voice-state-change", payloadOf((payload) => payload && showState(payload.state)));
}

async function pollStats() {
  const result = await invokeOnce("get_system_stats", {}, CONSOLE_FALLBACKS);
  if (!result) return;
  const cells = [byId("top-cpu"), byId("top-ram")];
  try {
    if (result.error !== undefined) throw result.error;
    const stats = result.value || {};
    if (typeof stats.cpu_usage !== "number" || typeof stats.ram_usage !== "number") throw new Error("no figures in the answer");
    cells[0].textContent = `${stats.cpu_usage.toFixed(1)} %`;
    cells[1].textContent = `${stats.ram_usage.toFixed(1)} MB`;
    cells.forEach(clearStale);
  } catch (error) {
    cells.forEach((cell) => markStale(cell, errorText(error)));
  }
}

export function startDiagnosticsPolling() {
  setInterval(pollStats, POLL_MS);
}

function start() {
  setupTabListeners();
  setupBridgeEventListeners();
  startDiagnosticsPolling();
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
else start();
