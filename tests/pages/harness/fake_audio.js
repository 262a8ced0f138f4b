// Init script: replaces the page's AudioContext. Its argument is the variant:
//   "record"  a recorder of nodes, connections, parameter automation and start/stop times
//             (window.__audio.contexts);
//   "absent"  no AudioContext at all;
//   "throws"  a constructor that throws;
//   "real"    the browser's own.
(variant) => {
  const audio = { contexts: [], constructed: 0 };
  Object.defineProperty(window, "__audio", { value: audio, enumerable: false });
  if (variant === "real") return;
  if (variant === "absent") {
    window.AudioContext = undefined;
    window.webkitAudioContext = undefined;
    return;
  }
  if (variant === "throws") {
    window.AudioContext = function ThrowingAudioContext() {
      audio.constructed += 1;
      throw new Error("no audio device");
    };
    return;
  }

  class FakeParam {
    constructor(value) {
      this.initial = value;
      this.events = [];
    }
    set value(v) {
      this.events.push(["value", v]);
    }
    get value() {
      return this.initial;
    }
    setValueAtTime(v, t) {
      this.events.push(["set", v, t]);
      return this;
    }
    linearRampToValueAtTime(v, t) {
      this.events.push(["linear", v, t]);
      return this;
    }
    exponentialRampToValueAtTime(v, t) {
      this.events.push(["exp", v, t]);
      return this;
    }
  }

  class FakeNode {
    constructor(ctx, kind) {
      this.ctx = ctx;
      this.kind = kind;
      this.id = ctx.record.nodes.length;
      ctx.record.nodes.push(this);
    }
    connect(destination) {
      this.ctx.record.connects.push([this.id, destination.id]);
      return destination;
    }
    disconnect() {
      this.ctx.record.disconnects.push(this.id);
    }
    toJSON() {
      const out = { id: this.id, kind: this.kind };
      for (const key of ["type", "startAt", "stopAt"]) if (this[key] !== undefined) out[key] = this[key];
      for (const key of ["gain", "frequency"]) if (this[key]) out[key] = this[key].events;
      return out;
    }
  }

  class FakeAudioContext {
    constructor() {
      audio.constructed += 1;
      this.currentTime = 10;
      this.state = "running";
      this.resumes = 0;
      this.record = { nodes: [], connects: [], disconnects: [] };
      this.destination = new FakeNode(this, "destination");
      audio.contexts.push(this);
    }
    createGain() {
      const node = new FakeNode(this, "gain");
      node.gain = new FakeParam(1);
      return node;
    }
    createOscillator() {
      const node = new FakeNode(this, "oscillator");
      node.type = "sine";
      node.frequency = new FakeParam(440);
      node.start = (t) => {
        node.startAt = t;
      };
      node.stop = (t) => {
        node.stopAt = t;
      };
      return node;
    }
    createBiquadFilter() {
      const node = new FakeNode(this, "biquad");
      node.type = "lowpass";
      node.frequency = new FakeParam(350);
      return node;
    }
    resume() {
      this.resumes += 1;
      this.state = "running";
      return Promise.resolve();
    }
  }
  window.AudioContext = FakeAudioContext;
  window.webkitAudioContext = undefined;
}
