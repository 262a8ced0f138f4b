// The command center's dashboard: binds the tabs, dialogue, planner, settings, mission control
// and the two graphs to the controller's start sequence and events.
import { byId } from "./dom.js";
import { errorText, invoke } from "./native.js";
import { initControlGraph, drawControlGraph, sizeControlGraph } from "./control_graph.js";
import { attachDialogueHandlers, showDialogueLine, writeDialogueFeedLine } from "./dialogue.js";
import {
  attachGraphHandlers,
  loadMemoryGraph,
  onGraphUpdate,
  resizeGraphCanvas,
  updateAndDrawGraph,
} from "./memory_graph.js";
import { attachMissionControlHandlers, startSystemDiagnostics, updateMissionControlHUD } from "./mission_control.js";
import { showNotice } from "./overlay.js";
import { attachPlannerHandlers, onPlannerUpdate } from "./planner.js";
import { registerFrameDrawer } from "./render_loop.js";
import { attachSettingsHandlers, loadSettings, settingsLoaded } from "./settings.js";
import { isOverlayRole } from "./state.js";
import { attachTabHandlers, setTabEnterHandler } from "./tabs.js";

function onEnterTab(tab) {
  if (tab === "graph") {
    // Sized whatever the load gives, so a failed first load never leaves a 0 x 0 canvas.
    resizeGraphCanvas();
    loadMemoryGraph();
  } else if (tab === "control") {
    sizeControlGraph();
    updateMissionControlHUD();
  } else if (tab === "settings" && !settingsLoaded()) {
    loadSettings();
  }
}

function onMinimize(event) {
  event.stopPropagation();
  if (isOverlayRole()) return;
  invoke("close_window").catch((error) => {
    console.warn("Failed to close the Command Center:", errorText(error));
    showNotice("Could not close the Command Center", errorText(error));
  });
}

export const dashboardHooks = {
  attachInputHandlers() {
    attachTabHandlers();
    attachDialogueHandlers();
    attachPlannerHandlers();
    attachSettingsHandlers();
    attachMissionControlHandlers();
    attachGraphHandlers();
    byId("close-dashboard-btn")?.addEventListener("click", onMinimize);
    setTabEnterHandler(onEnterTab);
    registerFrameDrawer("control", drawControlGraph);
    registerFrameDrawer("graph", updateAndDrawGraph);
    initControlGraph();
  },
  addDialogueBubble: showDialogueLine,
  writeDialogueFeedLine,
  onPlannerUpdate,
  onGraphUpdate,
  sizeDashboardCanvases() {
    sizeControlGraph();
  },
  startSystemDiagnostics,
  loadSettings,
  onCommandCenterRole() {
    sizeControlGraph();
    resizeGraphCanvas();
  },
};
