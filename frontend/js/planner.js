// The planner pane: the active goal and its step checklist from "planner-update".
import { asText, byId, makeEl, pickClass, setText } from "./dom.js";
import { addMcTerminalLog } from "./feed.js";

export const STEP_CLASSES = ["pending", "running", "completed", "failed"];
const STEP_ICONS = Object.freeze({ Running: "\u{1F300}", Completed: "\u2705", Failed: "\u274C" });
const WAITING_ICON = "\u23F3";

function iconOf(status) {
  return Object.prototype.hasOwnProperty.call(STEP_ICONS, status) ? STEP_ICONS[status] : WAITING_ICON;
}

function setProgress(percent) {
  setText(byId("progress-percentage-text"), `${percent}%`);
  const fill = document.querySelector("#pane-planner .progress-fill");
  if (fill) fill.style.width = `${percent}%`;
}

function stepItem(step) {
  const status = asText(step && step.status);
  const item = makeEl("li", pickClass(STEP_CLASSES, status.toLowerCase()));
  item.appendChild(makeEl("span", "step-icon", iconOf(status)));
  const block = makeEl("div", "step-text");
  block.appendChild(makeEl("div", "step-name", asText(step && step.name)));
  block.appendChild(makeEl("div", "step-description", asText(step && step.description)));
  item.appendChild(block);
  return item;
}

export function onPlannerUpdate(payload) {
  const goal = asText(payload && payload.goal);
  addMcTerminalLog(`Goal planner update: ${goal || "None"}`, "swarm");
  setText(byId("active-goal-title"), goal || "No Active Goal");
  const list = byId("planner-steps-list");
  if (!list) return;
  list.replaceChildren();
  const steps = payload && Array.isArray(payload.steps) ? payload.steps : [];
  if (steps.length === 0) {
    list.appendChild(makeEl("li", "step-empty", "No active goal execution checklist."));
    setProgress(0);
    return;
  }
  let completed = 0;
  for (const step of steps) {
    list.appendChild(stepItem(step));
    if (asText(step && step.status) === "Completed") completed += 1;
  }
  setProgress(Math.round((completed / steps.length) * 100));
}
