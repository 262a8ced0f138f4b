// Short synthesized tones for the assistant's state changes, made with Web Audio: sine
// oscillators through an envelope gain (and for some a low-pass filter) into one quiet master
// gain. No sound file is involved.

// Times are seconds after the tone's start. A glide is an exponential ramp of the frequency, a
// step an instant change; the envelope rises linearly and falls exponentially.
export const TONES = Object.freeze({
  wakeUp: {
    oscillators: [
      { frequency: 520, glideTo: 784, glideBy: 0.12 },
      { frequency: 349, glideTo: 520, glideBy: 0.12 },
    ],
    envelope: [["rise", 0.5, 0.04], ["fall", 0.001, 0.3]],
    lowpass: 1000,
    stop: 0.35,
  },
  thinking: {
    oscillators: [{ frequency: 200 }],
    envelope: [["rise", 0.7, 0.06], ["fall", 0.001, 0.22]],
    lowpass: 500,
    stop: 0.25,
  },
  speakingStart: {
    oscillators: [
      { frequency: 659.25, stepTo: 880, stepAt: 0.05 },
      { frequency: 440, stepTo: 659.25, stepAt: 0.05 },
    ],
    envelope: [["rise", 0.4, 0.02], ["step", 0.3, 0.05], ["fall", 0.001, 0.2]],
    lowpass: 1500,
    stop: 0.25,
  },
  sleeping: {
    oscillators: [{ frequency: 90, glideTo: 70, glideBy: 0.5 }],
    envelope: [["rise", 0.3, 0.1], ["fall", 0.001, 0.6]],
    lowpass: null,
    stop: 0.65,
  },
  working: {
    oscillators: [{ frequency: 580, glideTo: 880, glideBy: 0.08 }],
    envelope: [["rise", 0.4, 0.02], ["fall", 0.001, 0.15]],
    lowpass: null,
    stop: 0.2,
  },
  monitoring: {
    oscillators: [{ frequency: 440, glideTo: 360, glideBy: 0.2 }],
    envelope: [["rise", 0.2, 0.05], ["fall", 0.001, 0.25]],
    lowpass: null,
    stop: 0.3,
  },
});

function defaultContextFactory() {
  const Context = window.AudioContext || window.webkitAudioContext;
  return typeof Context === "function" ? new Context() : null;
}

export class PresenceAudioEngine {
  // contextFactory returns a new audio context, or null when the page has none.
  constructor(contextFactory = defaultContextFactory) {
    this.contextFactory = contextFactory;
    this.ctx = null;
    this.masterGain = null;
    this.volume = 0.04;
    this.unavailable = false;
  }

  init() {
    if (this.ctx || this.unavailable) return;
    try {
      const ctx = this.contextFactory();
      if (!ctx) {
        this.unavailable = true;
        return;
      }
      const master = ctx.createGain();
      master.gain.value = this.volume;
      master.connect(ctx.destination);
      this.ctx = ctx;
      this.masterGain = master;
    } catch (error) {
      console.warn("PresenceAudioEngine: Failed to initialize AudioContext:", error);
    }
  }

  play(tone) {
    this.init();
    const ctx = this.ctx;
    if (!ctx) return;
    if (ctx.state === "suspended" && typeof ctx.resume === "function") {
      Promise.resolve(ctx.resume()).catch(() => {});
    }
    const now = ctx.currentTime;
    const envelope = ctx.createGain();
    envelope.gain.setValueAtTime(0, now);
    for (const [kind, value, at] of tone.envelope) {
      if (kind === "rise") envelope.gain.linearRampToValueAtTime(value, now + at);
      else if (kind === "fall") envelope.gain.exponentialRampToValueAtTime(value, now + at);
      else envelope.gain.setValueAtTime(value, now + at);
    }
    const nodes = [envelope];
    if (tone.lowpass) {
      const filter = ctx.createBiquadFilter();
      filter.type = "lowpass";
      filter.frequency.setValueAtTime(tone.lowpass, now);
      envelope.connect(filter);
      filter.connect(this.masterGain);
      nodes.push(filter);
    } else {
      envelope.connect(this.masterGain);
    }
    for (const pitch of tone.oscillators) {
      const oscillator = ctx.createOscillator();
      oscillator.type = "sine";
      oscillator.frequency.setValueAtTime(pitch.frequency, now);
      if (pitch.glideTo !== undefined) {
        oscillator.frequency.exponentialRampToValueAtTime(pitch.glideTo, now + pitch.glideBy);
      }
      if (pitch.stepTo !== undefined) {
        oscillator.frequency.setValueAtTime(pitch.stepTo, now + pitch.stepAt);
      }
      oscillator.connect(envelope);
      oscillator.start(now);
      oscillator.stop(now + tone.stop);
      nodes.push(oscillator);
    }
    // The last oscillator to end releases the tone's nodes.
    const last = nodes[nodes.length - 1];
    last.onended = () => {
      for (const node of nodes) node.disconnect();
    };
  }

  playWakeUp() {
    this.play(TONES.wakeUp);
  }

  playThinking() {
    this.play(TONES.thinking);
  }

  playSpeakingStart() {
    this.play(TONES.speakingStart);
  }

  playSleeping() {
    this.play(TONES.sleeping);
  }

  playWorking() {
    this.play(TONES.working);
  }

  playMonitoring() {
    this.play(TONES.monitoring);
  }
}

export const presenceAudio = new PresenceAudioEngine();
