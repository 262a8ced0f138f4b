// The overlay: voice-state, presence and suggestion handlers, the focus card, the subtitle
// bar, the proactive toast with notices, and the orb's click. Size commands go out only from
// the overlay role; the command center shows the toast over its dashboard without them.
import { asText, byId, pickClass, setText } from "./dom.js";
import { addMcTerminalLog } from "./feed.js";
import { killTweens, tweenFromTo, tweenTo } from "./motion.js";
import { errorText, invoke } from "./native.js";
import { presenceAudio } from "./presence_audio.js";
import { startWaveform, stopWaveform, wakeRenderLoop } from "./render_loop.js";
import { isOverlayRole, state } from "./state.js";

export const TOAST_TYPES = ["battery", "meeting", "habit", "warning", "opportunity", "suggestion"];
export const TOAST_ICONS = Object.freeze({
  battery: "battery",
  meeting: "calendar",
  habit: "sparkles",
  warning: "alert-triangle",
  opportunity: "lightbulb",
  suggestion: "sparkles",
});
const TOAST_SHOW_MS = 8000;
const TOAST_RESTORE_MS = 450;
const IDLE_BUBBLE_MS = 400;
const SUBTITLE_HIDE_MS = 5000;
const ORB_LOCK_MS = 2500;

const CARD_TEXTS = Object.freeze({
  listening: { status: "Listening...", feedback: "Awaiting voice input" },
  processing: { status: "Processing...", feedback: "Thinking..." },
  speaking: { status: "Speaking...", feedback: "Speaking reply" },
});

const PRESENCE_TONES = Object.freeze({
  Sleeping: () => presenceAudio.playSleeping(),
  Listening: () => presenceAudio.playWakeUp(),
  Thinking: () => presenceAudio.playThinking(),
  Speaking: () => presenceAudio.playSpeakingStart(),
  Working: () => presenceAudio.playWorking(),
  Monitoring: () => presenceAudio.playMonitoring(),
});

const VOICE_TONES = Object.freeze({
  listening: () => presenceAudio.playWakeUp(),
  processing: () => presenceAudio.playThinking(),
  speaking: () => presenceAudio.playSpeakingStart(),
});

let cardShown = false;
let subtitlesShown = false;
let subtitleHideTimer = null;
let toastHideTimer = null;
let orbLocked = false;

// ------------------------------------------------------------------ window sizes

// The size that fits the voice state: the card while it is active, else the bubble.
export function restoreOverlaySize(failureLine) {
  if (!isOverlayRole() || state.setupShowing) return;
  const command = state.voiceState !== "idle" ? "show_card" : "show_bubble";
  invoke(command).catch((error) => console.error(failureLine, error));
}

// ------------------------------------------------------------------ voice state and presence

export async function onVoiceStateChange(payload) {
  const next = asText(payload && payload.state);
  const transcript = asText(payload && payload.transcript);
  const message = asText(payload && payload.message);
  if (next !== state.voiceState) {
    if (VOICE_TONES[next]) VOICE_TONES[next]();
    if (next === "listening") state.wakeRingProgress = 0;
  }
  state.voiceState = next;
  wakeRenderLoop();
  state.voiceStateMsg = message;
  state.voiceStateTranscript = transcript;

  const status = byId("diag-voice-status");
  setText(status, next.toUpperCase());
  if (status) status.className = next === "idle" ? "value" : "value glow-text";

  const texts = CARD_TEXTS[next];
  if (!texts) {
    hideMiniCard();
    hideSubtitlesNow();
    stopWaveform();
    if (isOverlayRole()) {
      setTimeout(() => {
        if (state.voiceState !== "idle" || state.setupShowing) return;
        invoke("show_bubble").catch((error) => console.error("Failed to resize overlay: ", error));
      }, IDLE_BUBBLE_MS);
    }
    return;
  }
  if (isOverlayRole() && !state.setupShowing) {
    try {
      await invoke("show_card");
    } catch (error) {
      console.error("Failed to resize overlay: ", error);
      return;
    }
  }
  showMiniCard(texts.status, transcript ? `"${transcript}"` : "...", message || texts.feedback);
  if (next === "listening") showSubtitles("System", "Listening...");
  if (next === "processing") showSubtitles("System", message || "Processing...");
  if (next === "processing") stopWaveform();
  else startWaveform();
}

export function onPresenceChange(payload) {
  const next = asText(payload && payload.state);
  if (next === state.presenceState) return;
  const tone = Object.prototype.hasOwnProperty.call(PRESENCE_TONES, next) ? PRESENCE_TONES[next] : null;
  if (tone) tone();
  if (next === "Listening") state.wakeRingProgress = 0;
  state.presenceState = next;
  wakeRenderLoop();
}

// ------------------------------------------------------------------ focus card

export function showMiniCard(status, text, feedback) {
  const card = byId("mini-card");
  setText(byId("status-text"), status);
  setText(byId("transcript-preview"), text);
  setText(byId("action-feedback"), feedback);
  if (!card || cardShown) return;
  cardShown = true;
  killTweens(card);
  card.classList.remove("hidden");
  tweenFromTo(
    card,
    { opacity: 0, scale: 0.9, y: 20 },
    { opacity: 1, scale: 1, y: 0, duration: 0.45, ease: "elastic.out(1, 0.75)" }
  );
}

export function hideMiniCard() {
  const card = byId("mini-card");
  if (!card || !cardShown) return;
  cardShown = false;
  killTweens(card);
  tweenTo(card, {
    opacity: 0,
    scale: 0.9,
    y: 15,
    duration: 0.3,
    ease: "power4.inOut",
    onComplete: () => card.classList.add("hidden"),
  });
}

// ------------------------------------------------------------------ subtitles

export function showSubtitles(speaker, text) {
  clearTimeout(subtitleHideTimer);
  const bar = byId("subtitles-container");
  const speakerEl = byId("subtitles-speaker");
  const name = asText(speaker);
  setText(speakerEl, `${name.toUpperCase()}:`);
  setText(byId("subtitles-text"), text);
  if (speakerEl) speakerEl.className = pickClass(["user"], name.toLowerCase());
  if (!bar) return;
  const overlay = isOverlayRole();
  if (!subtitlesShown) {
    subtitlesShown = true;
    killTweens(bar);
    bar.classList.remove("hidden");
    const from = { opacity: 0, scale: 0.95, y: overlay ? -20 : 20 };
    const to = { opacity: 1, scale: 1, y: 0, duration: 0.4, ease: "power4.out" };
    if (!overlay) {
      from.xPercent = -50;
      to.xPercent = -50;
    }
    tweenFromTo(bar, from, to);
  }
  subtitleHideTimer = setTimeout(() => {
    subtitlesShown = false;
    killTweens(bar);
    tweenTo(bar, {
      opacity: 0,
      scale: 0.95,
      y: overlay ? -15 : 15,
      duration: 0.3,
      onComplete: () => bar.classList.add("hidden"),
    });
  }, SUBTITLE_HIDE_MS);
}

export function hideSubtitlesNow() {
  clearTimeout(subtitleHideTimer);
  const bar = byId("subtitles-container");
  subtitlesShown = false;
  if (!bar) return;
  killTweens(bar);
  bar.classList.add("hidden");
}

function onSubtitleClose(event) {
  event.stopPropagation();
  hideSubtitlesNow();
  invoke("stop_speech").catch((error) => {
    console.error("Failed to stop speech:", error);
    showNotice("Could not stop speech", errorText(error));
  });
}

// ------------------------------------------------------------------ toast

// The accept button's label and the command text it sends, by action; label null keeps the
// button's text, command null sends nothing, hidden hides the button.
export function toastAction(action, target) {
  switch (action) {
    case "none":
    case "":
      return { hidden: true, label: null, command: null };
    case "launch_app":
      return { hidden: false, label: "Launch", command: `open ${target}` };
    case "browser_visit":
      return {
        hidden: false,
        label: "Open",
        command: target.startsWith("search:") ? `search for ${target.slice(7)}` : `open website ${target}`,
      };
    case "run_intent":
      return { hidden: false, label: "Execute", command: target };
    default:
      return { hidden: false, label: null, command: null };
  }
}

const ACCEPT_FAILURE_LINES = Object.freeze({
  launch_app: "Failed to process launch app intent:",
  browser_visit: "Failed to process browser visit intent:",
  run_intent: "Failed to process run intent:",
});

function drawIcons() {
  if (window.lucide && typeof window.lucide.createIcons === "function") {
    window.lucide.createIcons({ icons: window.lucide.icons });
  }
}

async function presentToast(payload) {
  clearTimeout(toastHideTimer);
  const toast = byId("proactive-toast");
  if (!toast) return;
  toast.className = "hidden";
  void toast.offsetWidth; // one layout, so the entry transition runs again
  const type = pickClass(TOAST_TYPES, asText(payload.type));
  if (type) toast.classList.add(type);
  const icon = byId("toast-icon");
  if (icon) icon.setAttribute("data-lucide", TOAST_ICONS[type] || "bell");
  setText(byId("toast-title"), payload.title);
  setText(byId("toast-message"), payload.message);

  const action = asText(payload.action);
  const target = asText(payload.target);
  const plan = toastAction(action, target);
  const accept = byId("toast-accept-btn");
  if (accept) {
    accept.classList.toggle("hidden", plan.hidden);
    if (plan.label !== null) accept.textContent = plan.label;
    if (!plan.hidden) {
      accept.setAttribute("data-action", action);
      accept.setAttribute("data-target", target);
    }
    if (plan.command !== null) accept.setAttribute("title", plan.command);
    else accept.removeAttribute("title");
  }
  const commandLine = byId("toast-command");
  setText(commandLine, plan.command !== null ? plan.command : "");
  if (commandLine) commandLine.classList.toggle("hidden", plan.command === null);
  drawIcons();

  if (isOverlayRole() && !state.setupShowing) {
    try {
      await invoke("show_toast_window");
    } catch (error) {
      console.error("Failed to resize window for toast:", error);
    }
  }
  toast.classList.remove("hidden");
  clearTimeout(toastHideTimer);
  toastHideTimer = setTimeout(hideProactiveToast, TOAST_SHOW_MS);
}

export function showProactiveToast(payload) {
  const suggestion = payload || {};
  addMcTerminalLog(`Proactive suggestion: ${asText(suggestion.title)}`, "learning");
  return presentToast(suggestion);
}

// An error the user should see: the warning toast with its title and the error text.
export function showNotice(title, text) {
  return presentToast({ type: "warning", title, message: text, action: "none", target: "" });
}

export function hideProactiveToast() {
  clearTimeout(toastHideTimer);
  const toast = byId("proactive-toast");
  if (!toast) return;
  toast.classList.add("hidden");
  if (!isOverlayRole()) return;
  setTimeout(() => {
    if (toast.classList.contains("hidden")) restoreOverlaySize("Failed to restore window size after toast:");
  }, TOAST_RESTORE_MS);
}

function onToastAccept(event) {
  event.stopPropagation();
  const button = event.currentTarget;
  const action = button.getAttribute("data-action") || "";
  const target = button.getAttribute("data-target") || "";
  hideProactiveToast();
  const { command } = toastAction(action, target);
  if (command === null) return;
  invoke("process_intent", { text: command }).catch((error) => {
    console.error(ACCEPT_FAILURE_LINES[action], error);
    showNotice("Command failed", errorText(error));
  });
}

function onToastDismiss(event) {
  event.stopPropagation();
  hideProactiveToast();
}

// ------------------------------------------------------------------ orb

async function onOrbClick() {
  if (!isOverlayRole() || orbLocked) return;
  orbLocked = true;
  const bubble = byId("status-bubble");
  killTweens(bubble);
  tweenTo(bubble, {
    scale: 0.88,
    duration: 0.1,
    ease: "power3.inOut",
    yoyo: true,
    repeat: 1,
    clearProps: "transform",
  });
  try {
    await invoke("show_command_center");
  } catch (error) {
    console.error("Failed to show command center:", error);
    showNotice("Could not open the Command Center", errorText(error));
  } finally {
    setTimeout(() => {
      orbLocked = false;
    }, ORB_LOCK_MS);
  }
}

function onCardClose(event) {
  event.stopPropagation();
  hideMiniCard();
}

// Binds the overlay's buttons and the orb.
export function attachOverlayHandlers() {
  const bind = (id, handler) => {
    const element = byId(id);
    if (element) element.addEventListener("click", handler);
  };
  bind("status-bubble", onOrbClick);
  bind("close-card-btn", onCardClose);
  bind("close-subtitles-btn", onSubtitleClose);
  bind("close-toast-btn", onToastDismiss);
  bind("toast-decline-btn", onToastDismiss);
  bind("toast-accept-btn", onToastAccept);
}

export { drawIcons };
