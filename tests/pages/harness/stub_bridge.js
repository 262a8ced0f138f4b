// Init script (runs in the page before any page script): a stand-in for the shell's bridge,
// shaped like src/shell/bridge.js, with a control surface for the test at window.__stub.
// It records every call {cmd, args, t} and every listen with the page clock's time, answers
// each command as the test configured, and also records console lines with their times.
// Its single argument is the configuration:
//   {label, install: "now" | "never" | <page ms>, commands: [names], answers: {cmd: answer},
//    seed: <number or null>}
// An answer is {value}, {error}, {delay, value|error} or {hold: true} (released by the test).
(config) => {
  const control = {
    calls: [],
    listens: [],
    unlistens: [],
    console: [],
    rootClassAtBody: null,
    held: new Map(),
    installedAt: null,
  };
  Object.defineProperty(window, "__stub", { value: control, enumerable: false });

  if (typeof config.seed === "number") {
    // mulberry32: the same numbers for the same seed.
    let seed = config.seed >>> 0;
    Math.random = () => {
      seed = (seed + 0x6d2b79f5) >>> 0;
      let t = seed;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      const text = args
        .map((arg) => (typeof arg === "string" ? arg : arg instanceof Error ? String(arg) : JSON.stringify(arg) ?? String(arg)))
        .join(" ");
      control.console.push({ level, text, t: performance.now() });
      original(...args);
    };
  }

  // The role class that the root carries when the body first exists.
  const observer = new MutationObserver(() => {
    if (document.body && control.rootClassAtBody === null) {
      control.rootClassAtBody = document.documentElement.className;
      observer.disconnect();
    }
  });
  observer.observe(document, { childList: true, subtree: true });

  const known = new Set(config.commands);
  const answers = config.answers || {};
  const listeners = new Map();
  let nextId = 1;

  function settle(answer, resolve, reject) {
    if ("error" in answer) reject(answer.error);
    else resolve(answer.value === undefined ? null : answer.value);
  }

  function invoke(cmd, args = {}) {
    const name = String(cmd);
    control.calls.push({ cmd: name, args, t: performance.now() });
    if (!known.has(name)) return Promise.reject(`command "${name}" not found`);
    const answer = answers[name] || {};
    return new Promise((resolve, reject) => {
      if (answer.hold) {
        const list = control.held.get(name) || [];
        list.push({ resolve, reject });
        control.held.set(name, list);
      } else if (answer.delay) {
        setTimeout(() => settle(answer, resolve, reject), answer.delay);
      } else {
        settle(answer, resolve, reject);
      }
    });
  }

  function listen(name, handler) {
    const key = String(name);
    control.listens.push({ event: key, t: performance.now() });
    if (!listeners.has(key)) listeners.set(key, new Map());
    const id = nextId++;
    listeners.get(key).set(id, handler);
    return Promise.resolve(() => {
      control.unlistens.push({ event: key, t: performance.now() });
      listeners.get(key).delete(id);
    });
  }

  function deliver(envelope) {
    const forName = listeners.get(envelope.event);
    if (!forName) return;
    for (const handler of Array.from(forName.values())) {
      handler({ event: envelope.event, payload: envelope.payload, id: envelope.id });
    }
  }

  control.emit = (event, payload) => deliver({ event, payload, id: nextId++ });
  control.listenerCount = (event) => (listeners.get(event) ? listeners.get(event).size : 0);
  control.release = (cmd, answer) => {
    const list = control.held.get(cmd) || [];
    const next = list.shift();
    if (!next) return false;
    settle(answer, next.resolve, next.reject);
    return true;
  };

  const op = (name) => (...args) => {
    control.calls.push({ op: name, args, t: performance.now() });
    return Promise.resolve(null);
  };
  const currentWindow = Object.freeze({ label: config.label, setShape: op("window.set_shape") });
  const bridge = Object.freeze({
    core: Object.freeze({ invoke }),
    event: Object.freeze({ listen, emit: (name, payload) => Promise.resolve(deliver({ event: name, payload, id: nextId++ })) }),
    window: Object.freeze({ getCurrentWindow: () => currentWindow }),
    webviewWindow: Object.freeze({ getCurrentWebviewWindow: () => currentWindow }),
    app: Object.freeze({ getName: op("app.name"), getVersion: op("app.version"), getIdentifier: op("app.identifier") }),
    opener: Object.freeze({ openUrl: op("opener.open_url"), revealItemInDir: op("opener.reveal_item_in_dir") }),
    __deliver: deliver,
  });

  const install = () => {
    control.installedAt = performance.now();
    Object.defineProperty(window, "__HALVEX_BRIDGE__", {
      value: bridge,
      writable: false,
      configurable: false,
      enumerable: false,
    });
  };
  if (config.install === "now") install();
  else if (typeof config.install === "number") setTimeout(install, config.install);
}
