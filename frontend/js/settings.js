// The settings pane: loads the stored settings once, saves on every change, and the two
// switches. Nothing is saved until a load has succeeded, so the markup defaults can never
// overwrite what is stored; the key field only ever holds the load's answer or what the user
// typed, never a setting's text in a log.
import { asText, byId, makeEl, setStatusLine } from "./dom.js";
import { errorText, invoke } from "./native.js";

export const DEFAULT_MODEL = "llama-3.1-8b-instant";
const MASK_CHARACTER = "\u2022";
const DEFAULT_SENSITIVITY = 0.75;
const DEFAULT_SPEED = 1.0;
const CONTROL_IDS = ["startup-toggle", "ocr-toggle", "groq-api-key", "groq-model-select", "wakeword-sensitivity", "tts-speed"];
const SWITCHES = Object.freeze([
  { id: "startup-toggle", command: "toggle_startup", name: "Launch on Boot" },
  { id: "ocr-toggle", command: "toggle_ocr", name: "Screen OCR Context" },
]);

let loaded = false;

export function settingsLoaded() {
  return loaded;
}

function showStatus(text, isError) {
  setStatusLine(byId("settings-status"), text, isError);
}

function setControlsEnabled(enabled) {
  for (const id of CONTROL_IDS) {
    const control = byId(id);
    if (control) control.disabled = !enabled;
  }
}

function numberOr(value, fallback) {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

function updateLabels() {
  const sensitivity = byId("wakeword-sensitivity");
  const speed = byId("tts-speed");
  if (sensitivity) byId("sensitivity-val").textContent = Number(sensitivity.value).toFixed(2);
  if (speed) byId("speed-val").textContent = `${Number(speed.value).toFixed(1)}x`;
}

// Chooses the model; a stored name the list does not know becomes one more option.
function selectModel(select, name) {
  const known = Array.from(select.options).some((option) => option.value === name);
  if (!known) {
    const option = makeEl("option", "", name);
    option.value = name;
    select.appendChild(option);
  }
  select.value = name;
}

export async function loadSettings() {
  let answer;
  try {
    answer = await invoke("load_settings");
  } catch (error) {
    console.warn("Failed to load system configs:", errorText(error));
    loaded = false;
    setControlsEnabled(false);
    showStatus(`Could not load the settings: ${errorText(error)}`, true);
    return;
  }
  const values = answer && typeof answer === "object" ? answer : {};
  const key = byId("groq-api-key");
  if (key) key.value = asText(values.groq_api_key);
  const select = byId("groq-model-select");
  if (select) selectModel(select, asText(values.groq_model) || DEFAULT_MODEL);
  const sensitivity = byId("wakeword-sensitivity");
  if (sensitivity) sensitivity.value = String(numberOr(values.wakeword_sensitivity, DEFAULT_SENSITIVITY));
  const speed = byId("tts-speed");
  if (speed) speed.value = String(numberOr(values.tts_speed, DEFAULT_SPEED));
  updateLabels();
  loaded = true;
  setControlsEnabled(true);
  showStatus("", false);
}

export function currentSettings() {
  return {
    groq_api_key: byId("groq-api-key").value,
    groq_model: byId("groq-model-select").value,
    wakeword_sensitivity: Number(byId("wakeword-sensitivity").value),
    tts_speed: Number(byId("tts-speed").value),
  };
}

export function saveSettings() {
  updateLabels();
  if (!loaded) return;
  invoke("save_settings", { settings: currentSettings() }).then(
    () => showStatus("", false),
    (error) => showStatus(`Could not save the settings: ${errorText(error)}`, true)
  );
}

// The shown mask is the stored key's stand-in: typing next to it must not make it part of a key.
function onKeyInput(event) {
  const field = event.target;
  if (field.value.includes(MASK_CHARACTER)) field.value = field.value.split(MASK_CHARACTER).join("");
  saveSettings();
}

function attachSwitch({ id, command, name }) {
  const toggle = byId(id);
  if (!toggle) return;
  toggle.addEventListener("change", () => {
    const enabled = toggle.checked;
    invoke(command, { enabled }).then(
      () => showStatus("", false),
      (error) => {
        toggle.checked = !enabled;
        showStatus(`Could not change ${name}: ${errorText(error)}`, true);
      }
    );
  });
}

export function attachSettingsHandlers() {
  for (const id of ["wakeword-sensitivity", "tts-speed"]) byId(id)?.addEventListener("input", saveSettings);
  byId("groq-api-key")?.addEventListener("input", onKeyInput);
  byId("groq-model-select")?.addEventListener("change", saveSettings);
  for (const entry of SWITCHES) attachSwitch(entry);
}
