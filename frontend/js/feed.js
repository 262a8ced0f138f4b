// The command center's operations feed, shared by every part that reports an operation.
import { byId, makeEl, pickClass } from "./dom.js";

export const FEED_KINDS = ["system", "swarm", "learning", "error"];
export const FEED_LIMIT = 50;

export function addMcTerminalLog(message, kind = "system") {
  const feed = byId("mc-terminal-logs");
  if (!feed) return;
  const lineKind = pickClass(FEED_KINDS, kind) || "system";
  const time = new Date().toLocaleTimeString();
  feed.appendChild(makeEl("div", `log-line ${lineKind}`, `${time} - ${message}`));
  while (feed.children.length > FEED_LIMIT) feed.firstElementChild.remove();
  feed.scrollTop = feed.scrollHeight;
}
