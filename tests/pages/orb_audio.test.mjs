// The presence orb, the background particles, the render loop's resilience and the presence
// tones, frame by frame on the page clock.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile, openPage, SIZES } from "./harness/browser.mjs";

const browser = browserForFile();

const FRAME_MS = 16;
const PRESENCE_STATES = ["Sleeping", "Listening", "Thinking", "Speaking", "Working", "Monitoring"];

// Runs whole animation frames of the page clock.
async function frames(run, count) {
  await run.advance(count * FRAME_MS);
}

test("a listening ring lasts 26 frames and restarts when listening comes again", async () => {
  const run = await openPage(browser(), { seed: 1 });
  await frames(run, 2);
  await run.emit("presence-state-change", { state: "Listening" });
  assert.equal(await run.withTest((t) => t.wakeRingProgress), 0);
  await frames(run, 26);
  assert.ok((await run.withTest((t) => t.wakeRingProgress)) < 1);
  await frames(run, 1);
  assert.ok((await run.withTest((t) => t.wakeRingProgress)) >= 1);

  // Mid-ring, listening from the voice pipeline restarts it; the same presence changes nothing.
  await run.emit("presence-state-change", { state: "Thinking" });
  await run.emit("presence-state-change", { state: "Listening" });
  await frames(run, 10);
  await run.emit("voice-state-change", { state: "listening", transcript: "", message: "" });
  assert.equal(await run.withTest((t) => t.wakeRingProgress), 0);
  await frames(run, 5);
  const mid = await run.withTest((t) => t.wakeRingProgress);
  const tones = await run.page.evaluate(() => window.__audio.contexts[0].record.nodes.filter((node) => node.kind === "oscillator").length);
  await run.emit("presence-state-change", { state: "Listening" });
  assert.equal(await run.withTest((t) => t.wakeRingProgress), mid);
  assert.equal(await run.page.evaluate(() => window.__audio.contexts[0].record.nodes.filter((node) => node.kind === "oscillator").length), tones);
  await run.close();
});

test("background particles wrap at the edges and follow the pointer's parallax", async () => {
  const run = await openPage(browser(), { path: "/command_center.html", seed: 2 });
  const wrapped = await run.withTest((t) => {
    const p = t.bgParticles[0];
    Object.assign(p, { x: 0.01, y: 300, angle: Math.PI, speed: 0.2 });
    t.drawBackground();
    return [p.x, Math.round(p.y * 1000) / 1000, window.innerWidth];
  });
  assert.equal(wrapped[0], wrapped[2]);
  assert.ok(Math.abs(wrapped[1] - 300) < 0.001);

  // Pointer at the centre: each dot is drawn exactly at its particle's position.
  await run.page.mouse.move(500, 350);
  const offsets = await run.withTest((t) => {
    const canvas = document.getElementById("bg-canvas");
    const ctx = canvas.getContext("2d");
    const drawn = [];
    const arc = ctx.arc.bind(ctx);
    ctx.arc = (x, y, ...rest) => {
      drawn.push([x, y]);
      return arc(x, y, ...rest);
    };
    t.drawBackground();
    ctx.arc = arc;
    return drawn.map(([x, y], i) => [x - t.bgParticles[i].x, y - t.bgParticles[i].y]);
  });
  assert.equal(offsets.length, 75);
  for (const [dx, dy] of offsets) assert.ok(Math.abs(dx) < 1e-9 && Math.abs(dy) < 1e-9);
  await run.close();
});

async function centrePixel(run) {
  return run.page.evaluate(() => [...document.getElementById("orb-canvas").getContext("2d").getImageData(80, 80, 1, 1).data]);
}

test("the orb's centre is the core disc's white in Monitoring and not in Listening", async () => {
  const run = await openPage(browser(), { seed: 3 });
  await frames(run, 3);
  assert.deepEqual(await centrePixel(run), [255, 255, 255, 255]);
  await run.emit("presence-state-change", { state: "Listening" });
  await frames(run, 3);
  const listening = await centrePixel(run);
  assert.notDeepEqual(listening, [255, 255, 255, 255]);
  await run.close();
});

test("a waveform step into a hidden card draws nothing; a shown card gets three waves", async () => {
  const run = await openPage(browser(), { seed: 4, viewport: SIZES.card });
  const strokes = await run.withTest((t) => {
    const canvas = document.getElementById("waveform-canvas");
    const ctx = canvas.getContext("2d");
    let count = 0;
    const stroke = ctx.stroke.bind(ctx);
    ctx.stroke = () => {
      count += 1;
      stroke();
    };
    t.drawFocusCardWaveform();
    const hidden = count;
    t.showMiniCard("Listening...", "...", "Awaiting voice input");
    t.drawFocusCardWaveform();
    return [hidden, count - hidden, canvas.width];
  });
  assert.deepEqual(strokes.slice(0, 2), [0, 3]);
  assert.ok(strokes[2] > 300);
  await run.close();
});

test("a drawer that throws every frame leaves the orb drawing for 600 frames' time, reported once", async () => {
  const run = await openPage(browser(), { path: "/command_center.html", seed: 5 });
  await run.withTest((t) => t.registerFrameDrawer("control", () => {
    throw new Error("broken drawer");
  }));
  const start = await run.withTest((t) => t.globalTime);
  await frames(run, 600);
  const end = await run.withTest((t) => t.globalTime);
  // The loop counts motion in frames of 1/60 s: 600 page-clock frames of 16 ms are 576 of them,
  // less the frames of a rest wait (and the frame after it) still running at the end.
  const restMs = await run.page.evaluate(async () => (await import("/js/render_loop.js")).REST_FRAME_MS);
  const waiting = Math.ceil(((restMs + FRAME_MS) * 60) / 1000);
  assert.ok(end - start >= Math.floor((600 * FRAME_MS * 60) / 1000) - waiting, `${end - start} frames`);
  const reports = (await run.consoleLines("error")).filter((line) => line.text.includes("broken drawer"));
  assert.equal(reports.length, 1);
  await run.close();
});

test("overlay bubbles of the six presence states", async () => {
  const run = await openPage(browser(), { viewport: SIZES.bubble, seed: 6 });
  for (const state of PRESENCE_STATES) {
    await run.emit("presence-state-change", { state });
    await frames(run, 120);
    const shot = await run.screenshot(`overlay-bubble-${state.toLowerCase()}.png`, { transparent: true });
    assert.ok(shot.length > 0);
  }
  await run.close();
});

// Each tone's schedule, relative to the context's time when it starts (10 s in the recorder).
const NOW = 10;
const at = (t) => NOW + t;
const TONE_TABLE = [
  {
    play: "playWakeUp",
    oscillators: [
      [["set", 520, at(0)], ["exp", 784, at(0.12)]],
      [["set", 349, at(0)], ["exp", 520, at(0.12)]],
    ],
    envelope: [["set", 0, at(0)], ["linear", 0.5, at(0.04)], ["exp", 0.001, at(0.3)]],
    lowpass: 1000,
    stop: at(0.35),
  },
  {
    play: "playThinking",
    oscillators: [[["set", 200, at(0)]]],
    envelope: [["set", 0, at(0)], ["linear", 0.7, at(0.06)], ["exp", 0.001, at(0.22)]],
    lowpass: 500,
    stop: at(0.25),
  },
  {
    play: "playSpeakingStart",
    oscillators: [
      [["set", 659.25, at(0)], ["set", 880, at(0.05)]],
      [["set", 440, at(0)], ["set", 659.25, at(0.05)]],
    ],
    envelope: [["set", 0, at(0)], ["linear", 0.4, at(0.02)], ["set", 0.3, at(0.05)], ["exp", 0.001, at(0.2)]],
    lowpass: 1500,
    stop: at(0.25),
  },
  {
    play: "playSleeping",
    oscillators: [[["set", 90, at(0)], ["exp", 70, at(0.5)]]],
    envelope: [["set", 0, at(0)], ["linear", 0.3, at(0.1)], ["exp", 0.001, at(0.6)]],
    lowpass: null,
    stop: at(0.65),
  },
  {
    play: "playWorking",
    oscillators: [[["set", 580, at(0)], ["exp", 880, at(0.08)]]],
    envelope: [["set", 0, at(0)], ["linear", 0.4, at(0.02)], ["exp", 0.001, at(0.15)]],
    lowpass: null,
    stop: at(0.2),
  },
  {
    play: "playMonitoring",
    oscillators: [[["set", 440, at(0)], ["exp", 360, at(0.2)]]],
    envelope: [["set", 0, at(0)], ["linear", 0.2, at(0.05)], ["exp", 0.001, at(0.25)]],
    lowpass: null,
    stop: at(0.3),
  },
];

test("each tone schedules exactly its table row into a quiet master gain", async () => {
  const run = await openPage(browser());
  for (const row of TONE_TABLE) {
    const recorded = await run.withTest((t, name) => {
      const engine = new t.PresenceAudioEngine();
      engine[name]();
      const ctx = window.__audio.contexts.at(-1);
      const nodes = JSON.parse(JSON.stringify(ctx.record.nodes));
      return { nodes, connects: ctx.record.connects };
    }, row.play);
    const [destination, master, envelope, ...rest] = recorded.nodes;
    assert.equal(destination.kind, "destination");
    assert.deepEqual(master.gain, [["value", 0.04]], row.play);
    assert.deepEqual(envelope.gain, row.envelope, row.play);
    const filter = rest.find((node) => node.kind === "biquad");
    const oscillators = rest.filter((node) => node.kind === "oscillator");
    assert.deepEqual(oscillators.map((node) => node.frequency), row.oscillators, row.play);
    for (const node of oscillators) {
      assert.equal(node.type, "sine");
      assert.equal(node.startAt, at(0));
      assert.equal(node.stopAt, row.stop, row.play);
      assert.ok(recorded.connects.some(([from, to]) => from === node.id && to === envelope.id));
    }
    if (row.lowpass === null) {
      assert.equal(filter, undefined, row.play);
      assert.ok(recorded.connects.some(([from, to]) => from === envelope.id && to === master.id));
    } else {
      assert.equal(filter.type, "lowpass");
      assert.deepEqual(filter.frequency, [["set", row.lowpass, at(0)]], row.play);
      assert.ok(recorded.connects.some(([from, to]) => from === envelope.id && to === filter.id));
      assert.ok(recorded.connects.some(([from, to]) => from === filter.id && to === master.id));
    }
    assert.ok(recorded.connects.some(([from, to]) => from === master.id && to === destination.id));
  }
  await run.close();
});

test("voice listening and presence Listening sound two tones", async () => {
  const run = await openPage(browser());
  await run.emit("voice-state-change", { state: "listening", transcript: "", message: "" });
  await run.emit("presence-state-change", { state: "Listening" });
  const envelopes = await run.page.evaluate(() => window.__audio.contexts[0].record.nodes.filter((node) => node.kind === "gain").length);
  assert.equal(envelopes, 3, "the master gain and one envelope per tone");
  await run.close();
});

test("no AudioContext: silent with no error; a throwing constructor warns and retries", async () => {
  const silent = await openPage(browser(), { audio: "absent" });
  await silent.emit("presence-state-change", { state: "Thinking" });
  await silent.emit("presence-state-change", { state: "Working" });
  assert.deepEqual(silent.seen.errors, []);
  assert.deepEqual((await silent.consoleLines("warn")).filter((line) => line.text.includes("PresenceAudioEngine")), []);
  await silent.close();

  const failing = await openPage(browser(), { audio: "throws" });
  await failing.emit("presence-state-change", { state: "Thinking" });
  await failing.emit("presence-state-change", { state: "Working" });
  const warnings = (await failing.consoleLines("warn")).filter((line) => line.text.startsWith("PresenceAudioEngine: Failed to initialize AudioContext:"));
  assert.equal(warnings.length, 2);
  assert.equal(await failing.page.evaluate(() => window.__audio.constructed), 2);
  assert.deepEqual(failing.seen.errors, []);
  await failing.close();
});

test("each tone renders sound before its stop time and silence after", async () => {
  const run = await openPage(browser(), { audio: "real" });
  const results = await run.withTest(async (t) => {
    const rate = 8000;
    const out = {};
    for (const name of ["playWakeUp", "playThinking", "playSpeakingStart", "playSleeping", "playWorking", "playMonitoring"]) {
      const engine = new t.PresenceAudioEngine(() => new OfflineAudioContext(1, rate, rate));
      engine[name]();
      const key = name.replace("play", "");
      const tone = t.TONES[key.charAt(0).toLowerCase() + key.slice(1)];
      const samples = (await engine.ctx.startRendering()).getChannelData(0);
      const rms = (from, to) => {
        let sum = 0;
        for (let i = from; i < to; i += 1) sum += samples[i] * samples[i];
        return Math.sqrt(sum / Math.max(1, to - from));
      };
      const stop = Math.round(tone.stop * rate);
      out[name] = [rms(0, stop), rms(stop + 1, rate)];
    }
    return out;
  });
  for (const [name, [before, afterStop]] of Object.entries(results)) {
    assert.ok(before > 1e-3, `${name} sounds: ${before}`);
    // Only the low-pass filter's decay is left after the stop, far below hearing.
    assert.ok(afterStop < 1e-5, `${name} is silent after its stop: ${afterStop}`);
  }
  await run.close();
});

test("at rest the loop draws a few frames a second, input and a state change bring full rate, a hidden page draws nothing", async () => {
  const run = await openPage(browser(), { path: "/command_center.html", seed: 8 });
  await run.page.evaluate(() => {
    window.__drawn = 0;
  });
  await run.withTest((t) => t.registerFrameDrawer("control", () => {
    window.__drawn += 1;
  }));
  const drawnIn = async (ms, action = async () => {}) => {
    await run.page.evaluate(() => {
      window.__drawn = 0;
    });
    await action();
    await run.advance(ms);
    return run.page.evaluate(() => window.__drawn);
  };
  await run.advance(3000); // past the start's liveliness
  const glow = () => run.page.evaluate(() => getComputedStyle(document.querySelector(".card-glow")).animationPlayState);
  const rest = await drawnIn(1000);
  assert.ok(rest >= 5 && rest <= 11, `${rest} frames at rest`);
  assert.equal(await glow(), "paused");
  const moved = await drawnIn(1000, () => run.page.mouse.move(200, 200));
  assert.ok(moved >= 50, `${moved} frames after a pointer move`);
  assert.equal(await glow(), "running");
  await run.advance(3000);
  const listening = await drawnIn(500, () => run.emit("presence-state-change", { state: "Listening" }));
  assert.ok(listening >= 25, `${listening} frames while listening`);
  await run.emit("presence-state-change", { state: "Monitoring" });
  await run.page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  assert.equal(await drawnIn(2000), 0);
  const shown = await drawnIn(1000, () => run.page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
    document.dispatchEvent(new Event("visibilitychange"));
  }));
  assert.ok(shown >= 5, `${shown} frames after showing again`);
  await run.close();
});
