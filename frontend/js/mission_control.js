// Mission control: the 2-second poll of the status bar, the six cards' refresh and the feed's
// Clear button. Only the command center polls; the overlay never shows these figures.
import { asText, byId, clearStale, makeEl, markStale, setFigure, setText } from "./dom.js";
import { errorText } from "./native.js";
import { invokeOnce } from "./single_flight.js";
import { isOverlayRole, state } from "./state.js";

const FIRST_REFRESH_MS = 200;
const TICK_MS = 2000;
const NO_HABITS = "No habits recorded yet.";

// A required number of an answer; a missing one fails the refresh as the Part's missing field.
function numberField(data, name) {
  const value = data ? data[name] : undefined;
  if (typeof value !== "number") throw new Error(`missing field ${name}`);
  return value;
}

function field(data, name) {
  const value = data ? data[name] : undefined;
  if (value === undefined || value === null) throw new Error(`missing field ${name}`);
  return value;
}

const oneDecimal = (value) => value.toFixed(1);

// Why a latency shows no figure: the assistant sends its fallback until the first sample.
export const UNMEASURED_REASONS = {
  wake_word: "Not measured yet: the first spoken command measures it.",
  action: "Not measured yet: the first command that runs an action measures it.",
  groq: "Not measured yet: the first language-model answer measures it.",
};
export const NO_MEMORY_REASON = "The assistant's memory use could not be read.";
// The memory bar is full at this many MB (the target is below 150 MB).
const MEMORY_BAR_MB = 200;

// The names of an answer's latencies that have no measurement yet.
function unmeasuredOf(data) {
  const list = data ? data.unmeasured_latencies : undefined;
  return new Set(Array.isArray(list) ? list.filter((name) => name in UNMEASURED_REASONS) : []);
}

// A latency in ms, or the dash with its reason when it has no measurement yet.
function showLatency(element, value, name, unmeasured) {
  setFigure(element, `${String(value)} ms`, unmeasured.has(name) ? UNMEASURED_REASONS[name] : "");
}

export function healthClass(score) {
  if (score < 70) return "red";
  if (score < 90) return "yellow";
  return "green";
}

function setWidth(id, percent) {
  const element = byId(id);
  if (element) element.style.width = `${percent}%`;
}

function onStats(result) {
  const cells = [byId("diag-ram"), byId("diag-wakeword-latency")];
  try {
    if (result.error !== undefined) throw result.error;
    const ram = numberField(result.value, "ram_usage");
    const latency = numberField(result.value, "latency_ms");
    cells.forEach(clearStale);
    setText(cells[0], `${oneDecimal(ram)} MB`);
    showLatency(cells[1], latency, "wake_word", unmeasuredOf(result.value));
  } catch (error) {
    cells.forEach((cell) => markStale(cell, errorText(error)));
  }
}

function onDiagnostics(result) {
  const cell = byId("diag-health");
  if (!cell) return;
  try {
    if (result.error !== undefined) throw result.error;
    const score = numberField(result.value, "health_score");
    cell.textContent = `${String(score)}%`;
    cell.className = `value ${healthClass(score)}`;
    clearStale(cell);
  } catch (error) {
    markStale(cell, errorText(error));
  }
}

function liveBadge() {
  return document.querySelector("#card-intelligence-metrics .card-badge");
}

// "Live" once a latency has been measured; before that the card says it is waiting.
function showLatencyBadge(measured) {
  const badge = liveBadge();
  if (!badge) return;
  badge.textContent = measured ? "Live" : "Waiting";
  if (measured) badge.removeAttribute("title");
  else badge.title = "No latency measured yet: the figures appear after the first commands.";
}

function habitRow(habit) {
  const row = makeEl("div", "habit-entry-item");
  row.appendChild(makeEl("span", "habit-pattern", `${asText(habit && habit.key)} \u2794 ${asText(habit && habit.value)}`));
  const confidence = Number(habit && habit.confidence);
  row.appendChild(makeEl("span", "habit-confidence", `Conf: ${Math.round(confidence * 100)}%`));
  return row;
}

function showHabits(habits) {
  const list = byId("mc-habits-entries");
  if (Array.isArray(habits) && habits.length > 0) {
    setText(byId("mc-habits-count"), String(habits.length));
    list?.replaceChildren(...habits.map(habitRow));
  } else {
    setText(byId("mc-habits-count"), "0");
    list?.replaceChildren(makeEl("div", "no-habits-mc", NO_HABITS));
  }
}

function showAgents(activity) {
  if (!activity || typeof activity !== "object") return;
  const rows = Array.from(document.querySelectorAll("#card-swarm-states .agent-row"));
  let active = 0;
  for (const [name, rawStatus] of Object.entries(activity)) {
    const row = rows.find((candidate) => candidate.dataset.agent === name);
    if (!row) continue;
    const status = asText(rawStatus);
    const working = status !== "" && status.toLowerCase() !== "idle";
    if (working) active += 1;
    const dot = row.querySelector(".pulse-dot");
    if (dot) dot.className = working ? "pulse-dot working" : "pulse-dot idle";
    setText(row.querySelector(".agent-status"), working ? status : "Idle");
  }
  const swarm = byId("mc-swarm-status");
  if (!swarm) return;
  swarm.textContent = active > 0 ? `${active} Agents Active` : "Swarm Idle";
  swarm.className = `status-indicator-mc ${active > 0 ? "active" : "idle"}`;
}

// Writes the cards in the Part's order; a missing field stops there and keeps the rest.
export function showMissionData(data) {
  setText(byId("mc-memory-stats"), `${asText(field(data, "nodes_count"))} Nodes / ${asText(field(data, "edges_count"))} Links`);
  const cpu = numberField(data, "system_cpu");
  setText(byId("mc-cpu-val"), `${oneDecimal(cpu)}%`);
  setWidth("mc-cpu-fill", cpu);
  // The assistant's own resident memory, as in the status bar ("system_memory" is the machine's
  // memory in use, in percent).
  const memory = data.process_memory;
  if (typeof memory === "number") {
    setFigure(byId("mc-ram-val"), `${oneDecimal(memory)} MB`);
    setWidth("mc-ram-fill", Math.min(100, (memory / MEMORY_BAR_MB) * 100));
  } else {
    setFigure(byId("mc-ram-val"), "", NO_MEMORY_REASON);
    setWidth("mc-ram-fill", 0);
  }
  const disk = numberField(data, "disk_free");
  setText(byId("mc-disk-val"), `${oneDecimal(disk)} GB`);
  setWidth("mc-disk-fill", Math.min(100, (disk / 500) * 100));
  const battery = numberField(data, "battery_health");
  setText(byId("mc-battery-val"), `${oneDecimal(battery)}%`);
  setWidth("mc-battery-fill", battery);
  setText(byId("mc-battery-status"), `Health: ${oneDecimal(battery)}%`);
  const unmeasured = unmeasuredOf(data);
  showLatency(byId("mc-latency-stt"), numberField(data, "stt_latency"), "wake_word", unmeasured);
  showLatency(byId("mc-latency-action"), numberField(data, "action_latency"), "action", unmeasured);
  showLatency(byId("mc-latency-groq"), numberField(data, "groq_latency"), "groq", unmeasured);
  showLatencyBadge(unmeasured.size < Object.keys(UNMEASURED_REASONS).length);
  setText(byId("mc-success-rate"), `Success Rate: ${oneDecimal(numberField(data, "success_rate"))}%`);
  setText(byId("mc-corrections-count"), asText(field(data, "corrections_count")));
  showHabits(field(data, "habits"));
  showAgents(data.agent_activity);
}

export async function updateMissionControlHUD() {
  if (isOverlayRole() || state.currentTab !== "control") return;
  const result = await invokeOnce("get_mission_control_data");
  if (!result) return;
  const badge = liveBadge();
  if (result.error !== undefined) {
    console.warn("Failed to update Mission Control HUD:", errorText(result.error));
    if (badge) {
      badge.textContent = "Offline";
      badge.title = errorText(result.error);
    }
    return;
  }
  try {
    showMissionData(result.value);
  } catch (error) {
    console.warn("Failed to update Mission Control HUD:", errorText(error));
  }
}

// One tick: the status bar's two commands and, on the control tab, the cards; each command on
// its own, so one failing never holds back the others.
function tick() {
  if (isOverlayRole()) return;
  invokeOnce("get_system_stats").then((result) => result && onStats(result));
  invokeOnce("get_self_diagnostics").then((result) => result && onDiagnostics(result));
  if (state.currentTab === "control") updateMissionControlHUD();
}

export function startSystemDiagnostics() {
  setTimeout(() => updateMissionControlHUD(), FIRST_REFRESH_MS);
  setInterval(tick, TICK_MS);
}

export function attachMissionControlHandlers() {
  byId("mc-clear-log-btn")?.addEventListener("click", () => {
    byId("mc-terminal-logs")?.replaceChildren(makeEl("div", "log-line system", "Logs cleared. Monitoring online."));
  });
}
