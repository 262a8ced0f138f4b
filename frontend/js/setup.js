// First-run set-up: at every start the page asks whether the speech programs and models are
// present; when one is missing it starts the download and shows its progress. The overlay
// appears with the first progress event, so a download with nothing to fetch never flashes it.
import { asText, byId, setText } from "./dom.js";
import { addMcTerminalLog } from "./feed.js";
import { killTweens, setStyle, tweenTo } from "./motion.js";
import { errorText, invoke, listen } from "./native.js";
import { restoreOverlaySize, showNotice } from "./overlay.js";
import { isOverlayRole, state } from "./state.js";

const PARTS = ["whisper_cli", "whisper_model", "piper_cli", "piper_model"];
const RESTORE_FAILURE = "Failed to restore window size after setup:";

function allPresent(status) {
  if (!status || typeof status !== "object") throw new Error("check_dependencies gave no answer");
  return PARTS.every((part) => status[part] === true);
}

// The set-up overlay of this page (index.html only) and its show and hide.
function makeSetupView() {
  const overlay = byId("setup-overlay");
  let shown = false;
  let ended = false;

  return {
    async show() {
      if (!overlay || shown || ended) return;
      shown = true;
      state.setupShowing = true;
      if (isOverlayRole()) {
        try {
          await invoke("show_toast_window");
        } catch (error) {
          console.error("Failed to resize window for setup:", error);
        }
      }
      if (ended) return;
      killTweens(overlay);
      overlay.classList.remove("hidden");
      setStyle(overlay, { opacity: 1 });
    },
    progress(payload) {
      if (ended) return;
      const percent = Number(payload && payload.percent);
      const width = Number.isFinite(percent) ? Math.max(0, Math.min(100, percent)) : 0;
      setText(byId("setup-status-text"), payload && payload.message);
      setText(byId("setup-progress-pct"), `${asText(payload && payload.percent)}%`);
      const fill = byId("setup-progress-fill");
      if (fill) fill.style.width = `${width}%`;
    },
    // Ends the set-up; faded is the 0.8 s fade of a success, else the overlay goes at once.
    end(faded) {
      ended = true;
      if (!overlay || !shown) return;
      const finish = () => {
        overlay.classList.add("hidden");
        state.setupShowing = false;
        restoreOverlaySize(RESTORE_FAILURE);
      };
      killTweens(overlay);
      if (faded) {
        tweenTo(overlay, { opacity: 0, duration: 0.8, ease: "power3.inOut", onComplete: finish });
      } else {
        finish();
      }
    },
  };
}

export async function checkAndSetupDependencies() {
  let status;
  try {
    status = await invoke("check_dependencies");
    if (allPresent(status)) {
      console.log("All dependencies present.");
      return;
    }
  } catch (error) {
    console.warn("Error in dependency setup:", error);
    return;
  }

  console.log("Dependencies missing. Showing setup overlay...");
  const view = makeSetupView();
  const stopListening = await listen("dependency-setup-status", (event) => {
    const payload = event && event.payload;
    view.show();
    view.progress(payload);
  });
  const stop = () => {
    if (typeof stopListening === "function") stopListening();
  };
  try {
    await invoke("download_dependencies");
    console.log("Setup finished successfully!");
    stop();
    view.end(true);
  } catch (error) {
    stop();
    console.warn("Error in dependency setup:", error);
    view.end(false);
    const text = errorText(error);
    showNotice("Voice setup failed", text);
    if (!isOverlayRole()) addMcTerminalLog(`Voice setup failed: ${text}`, "error");
  }
}
