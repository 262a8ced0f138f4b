// The controller state shared by the page modules. It lives in the page and is lost when the page
// reloads.

export const state = {
  windowLabel: "main",
  currentTab: "control",
  voiceState: "idle",
  voiceStateMsg: "",
  voiceStateTranscript: "",
  presenceState: "Monitoring",
  wakeRingProgress: 1.0,
  globalTime: 0,
  mouseX: 0,
  mouseY: 0,
  waveTime: 0,
  // True while the first-run set-up overlay shows; the window then keeps its set-up size.
  setupShowing: false,
};

// The overlay role is every window but the command center; the body's class tells.
export function isOverlayRole() {
  return !document.body || !document.body.classList.contains("window-command-center");
}
