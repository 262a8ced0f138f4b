// The render loop: the presence orb in every window, the drifting particles behind the
// command center, the drawers other views register for their tab, and the focus card's
// waveform on its own 40 ms timer. Motion is counted in frames of 1/60 s.
//
// At rest (the orb monitoring or asleep, no wake ring, no pointer or key for two seconds, and
// not on the memory graph) a frame is drawn only every REST_FRAME_MS, and each drawn frame moves
// things by the frames it stands for, so the motion keeps its speed at a fraction of the cost.
// A hidden page draws nothing until it shows again.
//
// The overlay draws the orb on every frame, so the orb's drawing makes almost no garbage for the
// collector: colour texts are made once (particles share one opaque fill and take their opacity
// from globalAlpha), and points go straight into the path instead of through arrays.
import { byId } from "./dom.js";
import { state } from "./state.js";

export const BG_PARTICLE_COUNT = 75;
export const ORB_PARTICLE_COUNT = 30;
const ORB_SIZE = 160;
const ORB_CENTRE = 80;
const TWO_PI = Math.PI * 2;

const rgba = (rgb, alpha) => `rgba(${rgb}, ${alpha})`;
const CYAN = "0, 245, 255";
const LIGHT_CYAN = "0, 229, 255";
const SKY_BLUE = "0, 150, 255";
const VIOLET = "138, 43, 226";
const GREEN = "0, 255, 100";
const NIGHT_BLUE = "20, 20, 80";
const DEEP_NIGHT = "10, 10, 40";
const WHITE = "255, 255, 255";
const BACKDROP = "11, 15, 25";

export const bgParticles = [];
export const orbParticles = [];
const frameDrawers = []; // {tab, draw, failed}
const contexts = new Map(); // canvas id -> 2-D context, fetched on the first draw
const reportedFailures = new Set();
let waveformTimer = null;

const FRAME_MS = 1000 / 60;
export const REST_FRAME_MS = 100;
const LIVELY_AFTER_INPUT_MS = 2000;
// After a long pause the motion goes on from where it was rather than jumping ahead.
const MAX_STEPS = 10;
const RESTING_PRESENCES = ["Monitoring", "Sleeping"];
let lastInputAt = -Infinity;
let lastFrameAt = null;
let frameCarry = 0; // the part of a frame the last drawn frame did not move by
let frameRequested = false;
let restTimer = null;
// The command center's background fills the whole window; at rest it is drawn on every
// BACKGROUND_REST_EVERY-th frame only, with the steps of the frames in between.
const BACKGROUND_REST_EVERY = 4;
let backgroundSteps = 0;
let restFrames = 0;

function contextOf(id) {
  const canvas = byId(id);
  if (!canvas) return null;
  let entry = contexts.get(id);
  if (!entry || entry.canvas !== canvas) {
    entry = { canvas, ctx: canvas.getContext("2d") };
    contexts.set(id, entry);
  }
  return entry.ctx;
}

function between(low, high) {
  return low + Math.random() * (high - low);
}

// Adds a drawer that runs every frame while the command center shows the given tab.
export function registerFrameDrawer(tab, draw) {
  frameDrawers.push({ tab, draw, name: `${tab} drawer ${frameDrawers.length + 1}` });
}

function sizeBackground() {
  const canvas = byId("bg-canvas");
  if (!canvas) return;
  canvas.width = window.innerWidth;
  canvas.height = window.innerHeight;
}

// Sizes the canvases and follows window resizes; onResize lets the dashboard size its own.
export function setupCanvases(onResize = () => {}) {
  window.addEventListener("resize", () => {
    sizeBackground();
    onResize();
  });
  sizeBackground();
  const orb = byId("orb-canvas");
  if (orb) {
    orb.width = ORB_SIZE;
    orb.height = ORB_SIZE;
  }
  onResize();
}

export function initBackgroundParticles() {
  bgParticles.length = 0;
  const width = window.innerWidth;
  const height = window.innerHeight;
  for (let i = 0; i < BG_PARTICLE_COUNT; i += 1) {
    bgParticles.push({
      x: Math.random() * width,
      y: Math.random() * height,
      z: between(0.2, 1.0),
      size: between(0.5, 2.0),
      angle: Math.random() * TWO_PI,
      speed: between(0.05, 0.2),
    });
  }
}

export function initOrbParticles() {
  orbParticles.length = 0;
  for (let i = 0; i < ORB_PARTICLE_COUNT; i += 1) {
    const magnitude = between(0.005, 0.025);
    orbParticles.push({
      angle: Math.random() * TWO_PI,
      radius: between(20, 52),
      speed: Math.random() < 0.5 ? -magnitude : magnitude,
      size: between(1, 3),
      phase: Math.random() * 100,
      opacity: between(0.3, 0.9),
    });
  }
}

// One drawer of one frame; its first failure is written once, the other drawers go on.
function runDrawer(name, draw) {
  try {
    draw();
  } catch (error) {
    if (!reportedFailures.has(name)) {
      reportedFailures.add(name);
      console.error(`Render loop: ${name} failed:`, error);
    }
  }
}

function isCommandCenter() {
  return document.body.classList.contains("window-command-center");
}

export function atRest(now) {
  return (
    RESTING_PRESENCES.includes(state.presenceState) &&
    state.wakeRingProgress >= 1 &&
    now - lastInputAt > LIVELY_AFTER_INPUT_MS &&
    !(isCommandCenter() && state.currentTab === "graph")
  );
}

function requestFrame() {
  if (restTimer !== null) {
    clearTimeout(restTimer);
    restTimer = null;
  }
  if (frameRequested) return;
  frameRequested = true;
  window.requestAnimationFrame(mainRenderLoop);
}

// The root element's attribute data-at-rest pauses the endless CSS animations (styles.css) while
// nothing moves.
function scheduleNextFrame(now) {
  const resting = atRest(now);
  document.documentElement.toggleAttribute("data-at-rest", resting);
  if (!resting) {
    requestFrame();
    return;
  }
  restTimer = setTimeout(() => {
    restTimer = null;
    requestFrame();
  }, REST_FRAME_MS);
}

// Something to show changed (a state, a wake ring): the next frame comes at once.
export function wakeRenderLoop() {
  if (!document.hidden) requestFrame();
}

// A pointer move, click or key: full frame rate for a while, from the next frame on.
export function noteInput() {
  lastInputAt = performance.now();
  wakeRenderLoop();
}

// How many frames of motion the time since the last drawn frame stands for.
function stepsSince(now) {
  const exact = (lastFrameAt === null ? FRAME_MS : now - lastFrameAt) / FRAME_MS + frameCarry;
  lastFrameAt = now;
  if (exact > MAX_STEPS) {
    frameCarry = 0;
    return MAX_STEPS;
  }
  const steps = Math.max(1, Math.floor(exact));
  frameCarry = Math.max(0, exact - steps);
  return steps;
}

// Starts the loop, and restarts it whenever the page shows again.
export function startRenderLoop() {
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) requestFrame();
  });
  requestFrame();
}

export function mainRenderLoop(now = performance.now()) {
  frameRequested = false;
  if (document.hidden) {
    lastFrameAt = null;
    return;
  }
  const steps = stepsSince(now);
  // The next frame is asked for first, so a failing drawer never stops the loop.
  scheduleNextFrame(now);
  state.globalTime += steps;
  const commandCenter = isCommandCenter();
  if (commandCenter) {
    backgroundSteps += steps;
    restFrames = document.documentElement.hasAttribute("data-at-rest") ? restFrames + 1 : 0;
    if (restFrames % BACKGROUND_REST_EVERY === 0) {
      const moved = backgroundSteps;
      backgroundSteps = 0;
      runDrawer("background", () => drawBackground(moved));
    }
  }
  runDrawer("orb", () => drawOrb(steps));
  if (!commandCenter) return;
  for (const drawer of frameDrawers) {
    if (drawer.tab === state.currentTab) runDrawer(drawer.name, drawer.draw);
  }
}

export function drawBackground(steps = 1) {
  const ctx = contextOf("bg-canvas");
  if (!ctx) return;
  const { width, height } = ctx.canvas;
  ctx.clearRect(0, 0, width, height);
  const ox = (state.mouseX - width / 2) * 0.02;
  const oy = (state.mouseY - height / 2) * 0.02;
  ctx.fillStyle = CYAN_SOLID;
  for (const p of bgParticles) {
    p.angle += 0.0005 * steps;
    p.x += Math.cos(p.angle) * p.speed * steps;
    p.y += Math.sin(p.angle) * p.speed * steps;
    if (p.x < 0) p.x = width;
    else if (p.x > width) p.x = 0;
    if (p.y < 0) p.y = height;
    else if (p.y > height) p.y = 0;
    ctx.globalAlpha = p.z * 0.15;
    ctx.beginPath();
    ctx.arc(p.x + ox * p.z, p.y + oy * p.z, p.size * p.z, 0, TWO_PI);
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

const breathe = (t, k) => (Math.sin(t * k) + 1) / 2;

const SLEEPING_CORE = rgba(NIGHT_BLUE, 0.12);
const SLEEPING_GLOW = rgba(DEEP_NIGHT, 0.08);
const LISTENING_CORE = rgba(CYAN, 0.4);
const LISTENING_GLOW = rgba(CYAN, 0.45);
const THINKING_CORE = rgba(LIGHT_CYAN, 0.45);
const THINKING_GLOW = rgba(VIOLET, 0.55);
const SPEAKING_CORE = rgba(VIOLET, 0.5);
const SPEAKING_GLOW = rgba(CYAN, 0.35);
const WORKING_CORE = rgba(GREEN, 0.25);
const WORKING_GLOW = rgba(GREEN, 0.15);
const MONITORING_CORE = rgba(SKY_BLUE, 0.25);
const MONITORING_GLOW = rgba(CYAN, 0.12);
const BACKDROP_CLEAR = rgba(BACKDROP, 0);
const BACKDROP_DEEP = rgba(BACKDROP, 0.9);
const CYAN_CLEAR = rgba(CYAN, 0);
const CYAN_FAINT = rgba(CYAN, 0.15);
const CYAN_SOFT = rgba(CYAN, 0.3);
const CYAN_STRONG = rgba(CYAN, 0.65);
const CYAN_LINE = rgba(CYAN, 0.7);
const CYAN_CORE = rgba(CYAN, 0.75);
const CYAN_BRIGHT = rgba(CYAN, 0.8);
const SKY_BLUE_FAINT = rgba(SKY_BLUE, 0.08);
const VIOLET_HALF = rgba(VIOLET, 0.45);
const VIOLET_CORE = rgba(VIOLET, 0.75);
const WHITE_BRIGHT = rgba(WHITE, 0.85);
const GREEN_DOTS = rgba(GREEN, 0.85);
const GREEN_LINKS = rgba(GREEN, 0.25);
// Particles are filled opaque and take their own opacity from the context's globalAlpha: one
// fill style for all of them instead of a colour text per particle to make and parse.
const CYAN_SOLID = rgba(CYAN, 1);
const GREEN_SOLID = rgba(GREEN, 1);
const VIOLET_SOLID = rgba(VIOLET, 1);

// Base radius and glow colours by presence state.
export function orbLook(presence, t) {
  switch (presence) {
    case "Sleeping":
      return { base: 18 + 3 * breathe(t, 0.008), core: SLEEPING_CORE, glow: SLEEPING_GLOW };
    case "Listening":
      return { base: 28, core: LISTENING_CORE, glow: LISTENING_GLOW };
    case "Thinking":
      return { base: 22, core: THINKING_CORE, glow: THINKING_GLOW };
    case "Speaking":
      return { base: 28, core: SPEAKING_CORE, glow: SPEAKING_GLOW };
    case "Working":
      return { base: 26, core: WORKING_CORE, glow: WORKING_GLOW };
    default:
      return { base: 23 + 3.5 * breathe(t, 0.022), core: MONITORING_CORE, glow: MONITORING_GLOW };
  }
}

export function orbPulse(presence, t) {
  if (presence === "Sleeping" || presence === "Monitoring") return 0;
  const speed = presence === "Listening" ? 0.025 : presence === "Thinking" ? 0.065 : 0.015;
  return Math.sin(t * speed) * 2.5;
}

const polarX = (r, angle) => ORB_CENTRE + Math.cos(angle) * r;
const polarY = (r, angle) => ORB_CENTRE + Math.sin(angle) * r;

function moveToPolar(ctx, r, angle) {
  ctx.moveTo(polarX(r, angle), polarY(r, angle));
}

function lineToPolar(ctx, r, angle) {
  ctx.lineTo(polarX(r, angle), polarY(r, angle));
}

function strokeClosed(ctx, colour, width) {
  ctx.closePath();
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.stroke();
}

function drawListeningBars(ctx, R, t) {
  ctx.strokeStyle = CYAN_BRIGHT;
  ctx.lineWidth = 2;
  for (let i = 0; i < 24; i += 1) {
    const angle = (i / 24) * TWO_PI + t * 0.012;
    const length = Math.sin(t * 0.12 + i) * 6 + 10;
    ctx.beginPath();
    moveToPolar(ctx, R, angle);
    lineToPolar(ctx, R + length, angle);
    ctx.stroke();
  }
}

// A closed curve through the points radius(theta) at theta = 0, 0.05, ... up to a full turn.
function strokeRadialCurve(ctx, radius, colour, width) {
  ctx.beginPath();
  let first = true;
  for (let theta = 0; theta <= TWO_PI; theta += 0.05) {
    const r = radius(theta);
    if (first) moveToPolar(ctx, r, theta);
    else lineToPolar(ctx, r, theta);
    first = false;
  }
  strokeClosed(ctx, colour, width);
}

function drawThinkingCurves(ctx, R, t) {
  strokeRadialCurve(ctx, (theta) => R + Math.cos(5 * theta + t * 0.025) * 7, CYAN_STRONG, 1.5);
  strokeRadialCurve(ctx, (theta) => R - 6 + Math.sin(3 * theta - t * 0.04) * 4, VIOLET_HALF, 1);
}

// A closed outline through 61 points around the orb, radius(i) at the i-th sixtieth of a turn.
function strokeOutline(ctx, radius, colour, width) {
  ctx.beginPath();
  for (let i = 0; i <= 60; i += 1) {
    const angle = (i / 60) * TWO_PI;
    if (i === 0) moveToPolar(ctx, radius(i), angle);
    else lineToPolar(ctx, radius(i), angle);
  }
  strokeClosed(ctx, colour, width);
}

function drawSpeakingOutlines(ctx, R, t) {
  strokeOutline(ctx, (i) => R + Math.sin(0.25 * i + 0.15 * t) * Math.cos(0.04 * t) * 7 + Math.cos(0.7 * i - 0.18 * t) * 3, WHITE_BRIGHT, 2);
  strokeOutline(ctx, (i) => R + 4 + Math.sin(0.4 * i - 0.08 * t) * Math.cos(0.05 * t) * 11, CYAN_SOFT, 1);
}

// The working rings' twelve dots, x and y in turn; filled anew each frame.
const workingDots = new Float64Array(24);

function drawWorkingRings(ctx, R, t) {
  const dots = workingDots;
  for (let o = 0; o < 3; o += 1) {
    const direction = o === 1 ? -1 : 1;
    const turn = t * (0.01 + 0.005 * o) * direction;
    for (let d = 0; d < 4; d += 1) {
      const angle = (d / 4) * TWO_PI + turn;
      const at = 2 * (4 * o + d);
      dots[at] = polarX(R - 10 + 10 * o, angle);
      dots[at + 1] = polarY(R - 10 + 10 * o, angle);
    }
  }
  ctx.fillStyle = GREEN_DOTS;
  for (let a = 0; a < dots.length; a += 2) {
    ctx.beginPath();
    ctx.arc(dots[a], dots[a + 1], 2.5, 0, TWO_PI);
    ctx.fill();
  }
  ctx.strokeStyle = GREEN_LINKS;
  ctx.lineWidth = 0.8;
  for (let a = 0; a < dots.length; a += 2) {
    for (let b = a + 2; b < dots.length; b += 2) {
      if (Math.hypot(dots[a] - dots[b], dots[a + 1] - dots[b + 1]) < 28) {
        ctx.beginPath();
        ctx.moveTo(dots[a], dots[a + 1]);
        ctx.lineTo(dots[b], dots[b + 1]);
        ctx.stroke();
      }
    }
  }
}

function drawRadarSweep(ctx, R, t) {
  const sweep = (t * 0.015) % TWO_PI;
  const reach = 1.8 * R;
  const gradient = ctx.createRadialGradient(ORB_CENTRE, ORB_CENTRE, 2, ORB_CENTRE, ORB_CENTRE, reach);
  gradient.addColorStop(0, CYAN_FAINT);
  gradient.addColorStop(0.5, SKY_BLUE_FAINT);
  gradient.addColorStop(1, CYAN_CLEAR);
  ctx.beginPath();
  ctx.moveTo(ORB_CENTRE, ORB_CENTRE);
  for (let s = 0; s <= 30; s += 1) lineToPolar(ctx, reach, sweep - (s / 30) * 0.8);
  ctx.closePath();
  ctx.fillStyle = gradient;
  ctx.fill();
  ctx.beginPath();
  ctx.moveTo(ORB_CENTRE, ORB_CENTRE);
  lineToPolar(ctx, reach, sweep);
  ctx.strokeStyle = CYAN_LINE;
  ctx.lineWidth = 1.5;
  ctx.stroke();
}

function drawCoreDisc(ctx, R) {
  const gradient = ctx.createRadialGradient(ORB_CENTRE, ORB_CENTRE, 2, ORB_CENTRE, ORB_CENTRE, R);
  gradient.addColorStop(0, "#FFFFFF");
  gradient.addColorStop(0.35, CYAN_CORE);
  gradient.addColorStop(0.75, VIOLET_CORE);
  gradient.addColorStop(1, BACKDROP_DEEP);
  ctx.beginPath();
  ctx.arc(ORB_CENTRE, ORB_CENTRE, R, 0, TWO_PI);
  ctx.fillStyle = gradient;
  ctx.fill();
}

function drawWakeRing(ctx, R, steps) {
  if (state.wakeRingProgress >= 1) return;
  state.wakeRingProgress += 0.038 * steps;
  const p = state.wakeRingProgress;
  const a = Math.max(0, 1 - p);
  const radius = R * (1 + 1.4 * p);
  ctx.beginPath();
  ctx.arc(ORB_CENTRE, ORB_CENTRE, radius, 0, TWO_PI);
  ctx.strokeStyle = rgba(CYAN, 0.7 * a);
  ctx.lineWidth = 2.5 * a;
  ctx.stroke();
  ctx.beginPath();
  ctx.arc(ORB_CENTRE, ORB_CENTRE, Math.max(0, radius - 4), 0, TWO_PI);
  ctx.strokeStyle = rgba(WHITE, 0.4 * a);
  ctx.lineWidth = 1;
  ctx.stroke();
}

function drawOrbitParticles(ctx, presence, t, steps) {
  const thinking = presence === "Thinking";
  const factor = thinking ? 2.5 : presence === "Listening" ? 1.4 : 1;
  ctx.fillStyle = presence === "Listening" ? CYAN_SOLID : presence === "Working" ? GREEN_SOLID : VIOLET_SOLID;
  for (const p of orbParticles) {
    const radius = thinking ? 0.55 * p.radius : p.radius;
    p.angle += p.speed * factor * steps;
    const x = ORB_CENTRE + Math.cos(p.angle) * radius;
    const y = ORB_CENTRE + Math.sin(p.angle) * radius + Math.sin(p.phase + t * 0.025) * 4.5;
    ctx.globalAlpha = p.opacity;
    ctx.beginPath();
    ctx.arc(x, y, p.size, 0, TWO_PI);
    ctx.fill();
    if (thinking && Math.random() < 0.08) {
      ctx.globalAlpha = 1; // the line is drawn at its own colour's opacity
      ctx.beginPath();
      ctx.moveTo(ORB_CENTRE, ORB_CENTRE);
      ctx.lineTo(x, y);
      ctx.strokeStyle = CYAN_FAINT;
      ctx.lineWidth = 0.5;
      ctx.stroke();
    }
  }
  ctx.globalAlpha = 1;
}

export function drawOrb(steps = 1) {
  const ctx = contextOf("orb-canvas");
  if (!ctx) return;
  const t = state.globalTime;
  const presence = state.presenceState;
  ctx.clearRect(0, 0, ORB_SIZE, ORB_SIZE);
  const look = orbLook(presence, t);
  const R = look.base + orbPulse(presence, t);

  const glow = ctx.createRadialGradient(ORB_CENTRE, ORB_CENTRE, 3, ORB_CENTRE, ORB_CENTRE, 2 * R);
  glow.addColorStop(0, look.core);
  glow.addColorStop(0.5, look.glow);
  glow.addColorStop(1, BACKDROP_CLEAR);
  ctx.beginPath();
  ctx.arc(ORB_CENTRE, ORB_CENTRE, 2 * R, 0, TWO_PI);
  ctx.fillStyle = glow;
  ctx.fill();

  switch (presence) {
    case "Listening":
      drawListeningBars(ctx, R, t);
      break;
    case "Thinking":
      drawThinkingCurves(ctx, R, t);
      break;
    case "Speaking":
      drawSpeakingOutlines(ctx, R, t);
      break;
    case "Working":
      drawWorkingRings(ctx, R, t);
      break;
    case "Monitoring":
      drawRadarSweep(ctx, R, t);
      drawCoreDisc(ctx, R);
      break;
    default:
      drawCoreDisc(ctx, R);
  }
  drawWakeRing(ctx, R, steps);
  drawOrbitParticles(ctx, presence, t, steps);
}

const WAVE_LAYERS = [
  { colour: rgba(CYAN, 0.8), width: 2.5, f: 0.025, A: 10, v: 1 },
  { colour: rgba(VIOLET, 0.5), width: 1.5, f: 0.035, A: 6, v: 1.5 },
  { colour: rgba(WHITE, 0.2), width: 1.5, f: 0.045, A: 3, v: 2 },
];

export function drawFocusCardWaveform() {
  const canvas = byId("waveform-canvas");
  if (!canvas) return;
  const container = canvas.parentElement;
  if (container && canvas.width !== container.clientWidth) {
    canvas.width = container.clientWidth;
    canvas.height = container.clientHeight;
  }
  const ctx = contextOf("waveform-canvas");
  const W = canvas.width;
  ctx.clearRect(0, 0, W, canvas.height);
  state.waveTime += 0.15;
  if (W === 0) return;
  const M = canvas.height / 2;
  const E = Math.sin(state.waveTime * 0.02) * 0.5 + 0.8;
  for (const layer of WAVE_LAYERS) {
    ctx.beginPath();
    for (let x = 0; x < W; x += 1) {
      const y = M + Math.sin(x * layer.f - state.waveTime * layer.v) * layer.A * Math.sin((x / W) * Math.PI) * E;
      if (x === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.strokeStyle = layer.colour;
    ctx.lineWidth = layer.width;
    ctx.stroke();
  }
}

export function startWaveform() {
  stopWaveform();
  waveformTimer = setInterval(drawFocusCardWaveform, 40);
}

export function stopWaveform() {
  if (waveformTimer !== null) clearInterval(waveformTimer);
  waveformTimer = null;
}
