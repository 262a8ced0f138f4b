// Placeholder developer console: shows the window's label and the latest presence state.
(function () {
  const bridge = window.__HALVEX_BRIDGE__;
  document.getElementById("window-label").textContent =
    bridge.window.getCurrentWindow().label;
  bridge.event.listen("presence-state-change", (message) => {
    const payload = message.payload || {};
    document.getElementById("presence-state").textContent = String(payload.state ?? "");
  });
})();
