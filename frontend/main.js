// The controller of the overlay (index.html) and the command center (command_center.html).
// Both pages run all of it; the window role decides what shows and which window commands go out.
import { controlNodes } from "./js/control_graph.js";
import { dashboardHooks } from "./js/dashboard.js";
import { asText, byId, makeEl, pickClass, setText } from "./js/dom.js";
import { addMcTerminalLog } from "./js/feed.js";
import { errorText, invoke, listen, waitForBridge, PAGE_FALLBACKS } from "./js/native.js";
import {
  attachOverlayHandlers,
  drawIcons,
  hideMiniCard,
  hideProactiveToast,
  onPresenceChange,
  onVoiceStateChange,
  showMiniCard,
  showNotice,
  showProactiveToast,
  showSubtitles,
  toastAction,
} from "./js/overlay.js";
import { PresenceAudioEngine, TONES, presenceAudio } from "./js/presence_audio.js";
import {
  bgParticles,
  drawBackground,
  drawFocusCardWaveform,
  drawOrb,
  initBackgroundParticles,
  initOrbParticles,
  noteInput,
  orbParticles,
  registerFrameDrawer,
  setupCanvases,
  startRenderLoop,
} from "./js/render_loop.js";
import { graphStep } from "./js/graph_physics.js";
import { graph, GRAPH_NODE_LIMIT } from "./js/memory_graph.js";
import { checkWindowLabel, resolveInitialLabel, roleClassOf } from "./js/roles.js";
import { checkAndSetupDependencies } from "./js/setup.js";
import { overlayShape, watchOverlayShape } from "./js/shape.js";
import { state } from "./js/state.js";

// ------------------------------------------------------------------ dashboard hooks
// The dashboard's behaviour (tabs, dialogue, planner, settings, mission control, the graphs)
// plugs into the start sequence and the event handlers through these hooks.
export { dashboardHooks };

// ------------------------------------------------------------------ events

// A dialogue line: the chat bubble, the subtitle bar (the assistant "Vorn" shows as
// "Halvex"), then the feed line.
function onDialogueEvent(payload) {
  const sender = asText(payload && payload.sender);
  const message = asText(payload && payload.message);
  dashboardHooks.addDialogueBubble(sender, message);
  showSubtitles(sender === "Vorn" ? "Halvex" : sender, message);
  dashboardHooks.writeDialogueFeedLine(sender, message);
}

const payloadOf = (handler) => (event) => handler(event ? event.payload : undefined);

export function setupBridgeListeners() {
  listen("voice-state-change", payloadOf(onVoiceStateChange));
  listen("presence-state-change", payloadOf(onPresenceChange));
  listen("dialogue-event", payloadOf(onDialogueEvent));
  listen("planner-update", payloadOf((payload) => dashboardHooks.onPlannerUpdate(payload)));
  listen("graph-update", payloadOf((payload) => dashboardHooks.onGraphUpdate(payload)));
  listen("proactive-suggestion", payloadOf(showProactiveToast));
}

// ------------------------------------------------------------------ input

function onKeyDown(event) {
  if (!event.ctrlKey || !event.shiftKey || (event.key !== "A" && event.key !== "a")) return;
  event.preventDefault();
  invoke("toggle_developer_console").catch((error) => {
    console.error("Failed to dev console:", error);
    showNotice("Could not open the developer console", errorText(error));
  });
}

function trackPointer(event) {
  state.mouseX = event.clientX;
  state.mouseY = event.clientY;
  noteInput();
}

// ------------------------------------------------------------------ start

function start() {
  // 1. Elements are looked up by id where they are used: the icon set replaces its
  //    placeholders, so an id is the one stable handle.
  // 2. Input handlers, pointer tracking and the shortcut.
  state.mouseX = window.innerWidth / 2;
  state.mouseY = window.innerHeight / 2;
  attachOverlayHandlers();
  dashboardHooks.attachInputHandlers();
  window.addEventListener("pointermove", trackPointer);
  window.addEventListener("pointerdown", noteInput);
  window.addEventListener("keydown", noteInput);
  window.addEventListener("keydown", onKeyDown);
  watchOverlayShape();
  // 3. The six event handlers.
  setupBridgeListeners();
  // 4. Canvases and particles.
  setupCanvases(() => dashboardHooks.sizeDashboardCanvases());
  initBackgroundParticles();
  initOrbParticles();
  // 5. The diagnostics poll.
  dashboardHooks.startSystemDiagnostics();
  // 6. The icons.
  drawIcons();
  // 7. The render loop.
  startRenderLoop();
  // 8-10. Settings, role check and dependency check run side by side.
  dashboardHooks.loadSettings();
  checkWindowLabel(() => dashboardHooks.onCommandCenterRole());
  checkAndSetupDependencies();
}

resolveInitialLabel();
if (document.readyState === "loading") {
  document.addEventListener("DOMContentLoaded", start);
} else {
  start();
}

// Read-only views and pure functions for the page tests.
export const __test = Object.freeze({
  get windowLabel() {
    return state.windowLabel;
  },
  get currentTab() {
    return state.currentTab;
  },
  get voiceState() {
    return state.voiceState;
  },
  get presenceState() {
    return state.presenceState;
  },
  get wakeRingProgress() {
    return state.wakeRingProgress;
  },
  get globalTime() {
    return state.globalTime;
  },
  get waveTime() {
    return state.waveTime;
  },
  get setupShowing() {
    return state.setupShowing;
  },
  bgParticles,
  orbParticles,
  presenceAudio,
  PresenceAudioEngine,
  TONES,
  PAGE_FALLBACKS,
  asText,
  pickClass,
  makeEl,
  setText,
  byId,
  toastAction,
  roleClassOf,
  waitForBridge,
  invoke,
  addMcTerminalLog,
  showMiniCard,
  hideMiniCard,
  showSubtitles,
  showProactiveToast,
  hideProactiveToast,
  showNotice,
  drawBackground,
  drawOrb,
  drawFocusCardWaveform,
  registerFrameDrawer,
  overlayShape,
  controlNodes,
  graph,
  graphStep,
  GRAPH_NODE_LIMIT,
});
