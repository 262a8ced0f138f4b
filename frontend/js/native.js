// The bridge wrappers: the only way page code reaches the native side. Every call waits for the
// shell's bridge object by itself (about 1,050 ms at most); without it a command answers the
// fallback of the table it is given and an event is never heard.

const BRIDGE_CHECKS = 22;
const BRIDGE_CHECK_INTERVAL_MS = 50;

// Fallback answers of the overlay and command-center pages when no bridge is present.
export const PAGE_FALLBACKS = Object.freeze({
  get_window_label: () => "main",
  get_system_stats: () => ({ ram_usage: 112.4, latency_ms: 280 }),
  load_settings: () => ({ groq_model: "llama3-8b-8192", wakeword_sensitivity: 0.75, tts_speed: 1.0 }),
});

function currentBridge() {
  return window.__HALVEX_BRIDGE__ || null;
}

// Resolves with the bridge object, or with nothing after the 22nd check.
export function waitForBridge() {
  return new Promise((resolve) => {
    let checks = 0;
    const check = () => {
      checks += 1;
      const bridge = currentBridge();
      if (bridge) {
        resolve(bridge);
      } else if (checks >= BRIDGE_CHECKS) {
        resolve(undefined);
      } else {
        setTimeout(check, BRIDGE_CHECK_INTERVAL_MS);
      }
    };
    check();
  });
}

// Calls a native command. A rejected command rejects with the native error text.
export async function invoke(command, args = {}, fallbacks = PAGE_FALLBACKS) {
  const bridge = await waitForBridge();
  if (!bridge) {
    console.warn(`HALVEX bridge is not available; invoke "${command}" answers its fallback`);
    const fallback = Object.prototype.hasOwnProperty.call(fallbacks, command) ? fallbacks[command] : null;
    return fallback ? fallback() : undefined;
  }
  return bridge.core.invoke(command, args);
}

// Listens to a native event; resolves with the stop-listening function, or with nothing.
export async function listen(event, handler) {
  const bridge = await waitForBridge();
  if (!bridge) {
    console.warn(`HALVEX bridge is not available; event "${event}" is not heard`);
    return undefined;
  }
  return bridge.event.listen(event, handler);
}

// The error text of a rejected call, for notices and console lines.
export function errorText(error) {
  if (typeof error === "string") return error;
  if (error && typeof error.message === "string") return error.message;
  return String(error);
}
