// The dialogue pane: chat bubbles, typed commands and their feed lines.
import { asText, byId, makeEl, pickClass } from "./dom.js";
import { addMcTerminalLog } from "./feed.js";
import { errorText, invoke } from "./native.js";
import { commandSent, commandSettled, replyAnswer, replyEvent } from "./reply_pairing.js";

export const SENDER_CLASSES = ["user", "vorn"];
// A long session would otherwise grow the log without end; the newest bubbles stay.
export const BUBBLE_LIMIT = 500;
const REPLY_PREVIEW = 60;
const DIALOGUE_PREVIEW = 50;
const CORRECTION_WORDS = ["sorry", "apologize", "corrected"];

// The first n characters counted in code points, so no emoji is cut in half.
export function firstCodePoints(text, n) {
  const points = Array.from(asText(text));
  return { head: points.slice(0, n).join(""), cut: points.length > n };
}

export function isCorrection(reply) {
  const lower = asText(reply).toLowerCase();
  return CORRECTION_WORDS.some((word) => lower.includes(word));
}

export function addDialogueEntry(sender, message) {
  const log = byId("chat-logs");
  if (!log) return;
  const senderClass = pickClass(SENDER_CLASSES, asText(sender).toLowerCase());
  const bubble = makeEl("div", senderClass ? `chat-bubble ${senderClass}` : "chat-bubble");
  bubble.appendChild(makeEl("div", "", message));
  bubble.appendChild(makeEl("div", "bubble-meta", new Date().toLocaleTimeString()));
  log.appendChild(bubble);
  while (log.children.length > BUBBLE_LIMIT) log.firstElementChild.remove();
  log.scrollTop = log.scrollHeight;
  return bubble;
}

const showReply = (message) => addDialogueEntry("vorn", message);
const setBubbleText = (bubble, message) => {
  bubble.firstElementChild.textContent = asText(message);
};

// A "dialogue-event" line. The assistant's reply to a typed command shows once, whether the event
// or the command's answer comes first.
export function showDialogueLine(sender, message) {
  if (asText(sender) === "Vorn") replyEvent(asText(message), showReply);
  else addDialogueEntry(sender, message);
}

// The feed line of a "dialogue-event": the sender and the message's first 50 characters.
export function writeDialogueFeedLine(sender, message) {
  const { head, cut } = firstCodePoints(message, DIALOGUE_PREVIEW);
  addMcTerminalLog(`${asText(sender)}: ${head}${cut ? "..." : ""}`, "system");
}

export async function submitCommand() {
  const input = byId("manual-text-input");
  if (!input) return;
  const text = input.value.trim();
  if (!text) return;
  addDialogueEntry("user", text);
  addMcTerminalLog(`Command input: "${text}"`, "system");
  input.value = "";
  commandSent();
  try {
    const reply = asText(await invoke("process_intent", { text }));
    replyAnswer(reply, showReply, setBubbleText);
    const { head } = firstCodePoints(reply, REPLY_PREVIEW);
    addMcTerminalLog(`Execution output: "${head}..."`, isCorrection(reply) ? "learning" : "system");
  } catch (error) {
    const message = errorText(error);
    addDialogueEntry("vorn", `Execution failed: ${message}`);
    addMcTerminalLog(`Execution error: ${message}`, "error");
  } finally {
    commandSettled();
  }
}

function onInputKey(event) {
  // Enter that confirms an input method's composition is not a send.
  if (event.key !== "Enter" || event.isComposing || event.keyCode === 229) return;
  event.preventDefault();
  submitCommand();
}

export function attachDialogueHandlers() {
  const send = byId("send-command-btn");
  if (send) send.addEventListener("click", () => submitCommand());
  const input = byId("manual-text-input");
  if (input) input.addEventListener("keydown", onInputKey);
  const purge = byId("clear-chat-btn");
  if (purge) purge.addEventListener("click", () => byId("chat-logs")?.replaceChildren());
}
