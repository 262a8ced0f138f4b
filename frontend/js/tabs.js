// Tab switching. Only one pane is ever active: each switch marks its pill alone, stops the
// panes' running fades, and the fade-out's end activates only the latest requested tab.
import { byId } from "./dom.js";
import { killTweens, tweenFromTo, tweenTo } from "./motion.js";
import { state } from "./state.js";

let requestedTab = null;
let onEnterTab = () => {};

// onEnter(tab) runs once the new pane is active (displayed), so it can size what it draws.
export function setTabEnterHandler(onEnter) {
  onEnterTab = onEnter;
}

function activate(tab) {
  if (tab !== requestedTab) return;
  requestedTab = null;
  const target = byId(`pane-${tab}`);
  for (const pane of document.querySelectorAll(".tab-pane")) pane.classList.toggle("active", pane === target);
  tweenFromTo(target, { opacity: 0, y: 10 }, { opacity: 1, y: 0, duration: 0.35, ease: "power3.out" });
  state.currentTab = tab;
  onEnterTab(tab);
}

export function switchTab(tab) {
  if (typeof tab !== "string" || !byId(`pane-${tab}`)) return;
  if (tab === (requestedTab === null ? state.currentTab : requestedTab)) return;
  requestedTab = tab;
  for (const pill of document.querySelectorAll(".nav-tab")) pill.classList.toggle("active", pill.dataset.tab === tab);
  const panes = Array.from(document.querySelectorAll(".tab-pane"));
  panes.forEach(killTweens);
  const shown = panes.filter((pane) => pane.classList.contains("active"));
  if (shown.length === 0) {
    activate(tab);
    return;
  }
  tweenTo(shown, { opacity: 0, y: -10, duration: 0.2, ease: "power2.inOut", onComplete: () => activate(tab) });
}

export function attachTabHandlers() {
  for (const pill of document.querySelectorAll(".nav-tab")) {
    pill.addEventListener("click", () => switchTab(pill.dataset.tab));
  }
}
