// The planner pane: the active goal and its step checklist from "planner-update". A plan whose
// commands a language model wrote arrives with "approval": while it is "waiting", the pane lists
// every command exactly as it will run and offers the Approve button (the native approve_plan);
// nothing runs until the user approves it, here or by saying "run the plan".
import { asText, byId, makeEl, pickClass, setText } from "./dom.js";
import { addMcTerminalLog } from "./feed.js";
import { errorText, invoke } from "./native.js";

export const STEP_CLASSES = ["pending", "running", "completed", "failed", "stopped", "not-run"];

const APPROVAL_TEXTS = Object.freeze({
  waiting: "This plan runs the commands below. Nothing runs until you approve it (or say \"cancel\").",
  approved: "Approved: the plan is running.",
  cancelled: "Cancelled: none of its commands ran.",
  expired: "Expired after 10 minutes without approval: nothing was run.",
});
const STEP_ICONS = Object.freeze({
  Running: "\u{1F300}",
  Completed: "\u2705",
  Failed: "\u274C",
  Stopped: "\u23F9",
  "Not run": "\u2014",
});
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
  const item = makeEl("li", pickClass(STEP_CLASSES, status.toLowerCase().replace(/ /g, "-")));
  item.appendChild(makeEl("span", "step-icon", iconOf(status)));
  const block = makeEl("div", "step-text");
  block.appendChild(makeEl("div", "step-name", asText(step && step.name)));
  block.appendChild(makeEl("div", "step-description", asText(step && step.description)));
  item.appendChild(block);
  return item;
}

function fillList(list, items, className) {
  if (!list) return;
  const texts = Array.isArray(items) ? items : [];
  list.replaceChildren(...texts.map((item) => makeEl("li", className, asText(item))));
}

function showApproval(approval) {
  const box = byId("plan-approval");
  if (!box) return;
  const state = approval && typeof approval === "object" ? asText(approval.state) : "";
  if (!Object.prototype.hasOwnProperty.call(APPROVAL_TEXTS, state)) {
    box.hidden = true;
    return;
  }
  box.hidden = false;
  box.dataset.state = state;
  setText(byId("plan-approval-text"), APPROVAL_TEXTS[state]);
  setText(byId("plan-approval-status"), "");
  fillList(byId("plan-approval-commands"), approval.commands, "plan-command");
  fillList(byId("plan-approval-warnings"), approval.warnings, "plan-warning");
  const button = byId("plan-approve-btn");
  if (button) {
    button.hidden = state !== "waiting";
    button.disabled = state !== "waiting";
  }
}

export async function approvePlan() {
  const button = byId("plan-approve-btn");
  if (button) button.disabled = true;
  try {
    // The reply reaches the dialogue as the native side's dialogue event.
    await invoke("approve_plan");
    addMcTerminalLog("Plan approved from the planner.", "swarm");
  } catch (error) {
    const message = errorText(error);
    setText(byId("plan-approval-status"), message);
    if (button) button.disabled = false;
  }
}

export function attachPlannerHandlers() {
  const button = byId("plan-approve-btn");
  if (button) button.addEventListener("click", () => approvePlan());
}

export function onPlannerUpdate(payload) {
  showApproval(payload && payload.approval);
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
