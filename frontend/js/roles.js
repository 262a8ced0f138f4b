// Window roles: which window this page is in. The head script decides before the first paint;
// the controller confirms it at start and never leaves the page without a role.
import { byId } from "./dom.js";
import { invoke } from "./native.js";
import { setStyle } from "./motion.js";
import { state } from "./state.js";

export const COMMAND_CENTER = "command_center";

function queryLabel() {
  try {
    return new URLSearchParams(window.location.search).get("window");
  } catch (_) {
    return null;
  }
}

// The label the shell gives this window, read synchronously from the bridge.
function bridgeLabel(bridge) {
  const current = bridge.webviewWindow
    ? bridge.webviewWindow.getCurrentWebviewWindow()
    : bridge.window.getCurrentWindow();
  return current ? current.label : "";
}

export function roleClassOf(label) {
  return label === COMMAND_CENTER ? "window-command-center" : "window-main";
}

function setRoleClass(roleClass) {
  document.documentElement.className = roleClass;
  if (document.body) document.body.className = roleClass;
}

// Runs when the controller is evaluated: the label from the head script, the query and the
// bridge; the role class goes on the root now and on the body once it exists.
export function resolveInitialLabel() {
  let label = window._detectedWindowLabel || "main";
  const query = queryLabel();
  if (label === "main" && query) label = query;
  const bridge = window.__HALVEX_BRIDGE__;
  if (bridge) {
    console.log("HALVEX bridge members:", Object.keys(bridge).join(", "));
    if (bridge.webviewWindow) {
      console.log("HALVEX webviewWindow members:", Object.keys(bridge.webviewWindow).join(", "));
    }
  }
  if (label === "main" && bridge) {
    try {
      label = bridgeLabel(bridge) || label;
    } catch (error) {
      console.error("Window label lookup failed:", error);
    }
  }
  state.windowLabel = label;
  const roleClass = roleClassOf(label);
  document.documentElement.classList.add(roleClass);
  if (document.body) {
    document.body.className = roleClass;
  } else {
    document.addEventListener("DOMContentLoaded", () => {
      document.body.className = roleClass;
    });
  }
}

// The role check of the start sequence. onCommandCenter sizes what the dashboard draws.
export async function checkWindowLabel(onCommandCenter = () => {}) {
  try {
    let candidate = queryLabel() || state.windowLabel;
    // A label the shell gave synchronously is the answer; the command is asked only without it.
    let fromShell = false;
    const bridge = window.__HALVEX_BRIDGE__;
    if (candidate === "main" && bridge) {
      try {
        const label = bridgeLabel(bridge);
        if (label) {
          candidate = label;
          fromShell = true;
        }
      } catch (error) {
        console.warn("Sync window label failed:", error);
      }
    }
    if (candidate === "main" && !fromShell) {
      try {
        const answer = await invoke("get_window_label");
        if (typeof answer === "string" && answer && answer !== "main") candidate = answer;
      } catch (error) {
        console.warn("invoke get_window_label failed:", error);
      }
    }
    state.windowLabel = candidate;
    console.log("checkWindowLabel resolved label to:", candidate);
    if (candidate === COMMAND_CENTER) {
      setRoleClass("window-command-center");
      state.currentTab = "control";
      const dashboard = byId("dashboard");
      if (dashboard) {
        dashboard.classList.remove("hidden");
        setStyle(dashboard, { opacity: 1, clearProps: "transform" });
      }
      onCommandCenter();
    } else {
      setRoleClass("window-main");
      await invoke("show_bubble");
    }
  } catch (error) {
    setRoleClass("window-main");
    console.error("Failed to check window label:", error);
  }
}
