// The page bridge. The desktop shell injects this at document start into the top frame of its
// own pages, wrapped as `(function (label) { ... })("<window label>")`, so the window's label is
// known before any page script runs. It defines window.__HALVEX_BRIDGE__ (frozen, not writable)
// and forwards the page's console and uncaught errors to the native log.
//
// Every request is one JSON string posted to the native handler "halvex":
//   {"cmd": name, "args": {...}}  an application command
//   {"op": name, "args": {...}}   a shell operation ("window.inner_size", "app.version", ...)
// and every answer is one JSON string: {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
// Events arrive through __deliver({event, payload, id}).
"use strict";

if (location.protocol !== "halvex:" || location.hostname !== "app") return;
if (Object.prototype.hasOwnProperty.call(window, "__HALVEX_BRIDGE__")) return;

const handlers = window.webkit && window.webkit.messageHandlers;
const requestHandler = handlers && handlers.halvex;
const consoleHandler = handlers && handlers.halvex_console;
if (!requestHandler) return;

function post(message) {
  return requestHandler.postMessage(JSON.stringify(message)).then((replyText) => {
    const reply = JSON.parse(String(replyText));
    if (reply.ok) return reply.value === undefined ? null : reply.value;
    throw String(reply.error);
  });
}

function invoke(cmd, args = {}) {
  return post({ cmd: String(cmd), args: args === undefined ? {} : args });
}

function op(name, args = {}) {
  return post({ op: name, args });
}

// ---- the console and uncaught errors
const original = {};

function describe(value) {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.stack ? `${value}\n${value.stack}` : String(value);
  if (value === undefined) return "undefined";
  try {
    const text = JSON.stringify(value);
    return text === undefined ? String(value) : text;
  } catch (_) {
    return String(value);
  }
}

function report(level, text) {
  if (!consoleHandler) return;
  try {
    consoleHandler.postMessage(JSON.stringify({ level, text: String(text) }));
  } catch (_) {
    // The native side is gone; nothing more can be reported.
  }
}

for (const level of ["log", "info", "warn", "error", "debug"]) {
  original[level] = console[level] ? console[level].bind(console) : () => {};
  console[level] = (...args) => {
    original[level](...args);
    report(level, args.map(describe).join(" "));
  };
}

window.addEventListener(
  "error",
  (event) => {
    const target = event.target;
    if (target && target !== window && (target.src || target.href)) {
      report("error", `failed to load ${target.src || target.href}`);
      return;
    }
    const message = String(event.message || (event.error && String(event.error)) || "error");
    const text = message.startsWith("Uncaught ") ? message : `Uncaught ${message}`;
    report("error", `${text} at ${event.filename}:${event.lineno}:${event.colno}`);
  },
  true
);

window.addEventListener("unhandledrejection", (event) => {
  report("error", `Unhandled rejection: ${describe(event.reason)}`);
});

// ---- events
const listeners = new Map(); // name -> Map(id -> handler)
let nextListener = 1;

function listen(name, handler) {
  const key = String(name);
  if (!listeners.has(key)) listeners.set(key, new Map());
  const id = nextListener++;
  listeners.get(key).set(id, handler);
  const unlisten = () => {
    const forName = listeners.get(key);
    if (forName) forName.delete(id);
  };
  return Promise.resolve(unlisten);
}

function deliver(envelope) {
  const forName = listeners.get(envelope.event);
  if (!forName) return;
  for (const handler of Array.from(forName.values())) {
    try {
      handler({ event: envelope.event, payload: envelope.payload, id: envelope.id });
    } catch (error) {
      console.error(`listener of ${envelope.event} failed:`, error);
    }
  }
}

// ---- the current window
function notGranted(name) {
  return Promise.reject(`${name} not allowed for window ${label}`);
}

const currentWindow = Object.freeze({
  label,
  setSize: (size) => op("window.set_size", { size }),
  setPosition: (position) => op("window.set_position", { position }),
  show: () => op("window.show"),
  hide: () => op("window.hide"),
  close: () => op("window.close"),
  setFocus: () => op("window.set_focus"),
  // Dragging is not granted to the pages; the request is refused here, never sent.
  startDragging: () => notGranted("window.start_dragging"),
  setIgnoreCursorEvents: (ignore) => op("window.set_ignore_cursor_events", { ignore }),
  isVisible: () => op("window.is_visible"),
  innerSize: () => op("window.inner_size"),
  scaleFactor: () => op("window.scale_factor"),
  toggleMaximize: () => op("window.toggle_maximize"),
  // What a transparent window draws, as rounded rectangles {x, y, width, height, radius}.
  setShape: (parts) => op("window.set_shape", { parts }),
});

// A double-click on a drag region maximizes or restores the window.
document.addEventListener("dblclick", (event) => {
  const target = event.target;
  if (target && target.closest && target.closest("[data-drag-region]")) {
    op("window.toggle_maximize").catch((error) => console.error(error));
  }
});

const bridge = Object.freeze({
  core: Object.freeze({ invoke }),
  event: Object.freeze({
    listen,
    emit: (name, payload) => op("event.emit", { event: String(name), payload }),
  }),
  window: Object.freeze({ getCurrentWindow: () => currentWindow }),
  webviewWindow: Object.freeze({ getCurrentWebviewWindow: () => currentWindow }),
  app: Object.freeze({
    getName: () => op("app.name"),
    getVersion: () => op("app.version"),
    getIdentifier: () => op("app.identifier"),
  }),
  opener: Object.freeze({
    openUrl: (url) => op("opener.open_url", { url: String(url) }),
    revealItemInDir: (path) => op("opener.reveal_item_in_dir", { path: String(path) }),
  }),
  __deliver: deliver,
});

Object.defineProperty(window, "__HALVEX_BRIDGE__", {
  value: bridge,
  writable: false,
  configurable: false,
  enumerable: false,
});
