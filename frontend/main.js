// Placeholder page logic: shows the window's label and the latest presence state. Text goes in
// through textContent only.
const bridge = window.__HALVEX_BRIDGE__;

export function showLabel() {
  document.getElementById("window-label").textContent =
    bridge.window.getCurrentWindow().label;
}

export async function followPresence() {
  await bridge.event.listen("presence-state-change", (message) => {
    const payload = message.payload || {};
    document.getElementById("presence-state").textContent = String(payload.state ?? "");
  });
}

showLabel();
followPresence();
