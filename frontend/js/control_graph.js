// The small decorative network on the mission-control card: 18 drifting nodes that bounce
// off the canvas edges and link up when close.
import { byId } from "./dom.js";

export const CONTROL_NODE_COUNT = 18;
const LINK_DISTANCE = 90;
const EDGE_MARGIN = 10;
const SEED_MARGIN = 20;
const CYAN = "0, 245, 255";
const VIOLET = "138, 43, 226";

export const controlNodes = [];
let context = null;

function between(low, high) {
  return low + Math.random() * (high - low);
}

// Seeds within [margin, size - margin); a canvas too small for the margin seeds on its centre.
function seedRange(size) {
  const low = Math.min(SEED_MARGIN, size / 2);
  return [low, Math.max(low, size - SEED_MARGIN)];
}

export function initControlGraph() {
  const canvas = byId("control-graph-canvas");
  const width = canvas ? canvas.width : 0;
  const height = canvas ? canvas.height : 0;
  const [xLow, xHigh] = seedRange(width);
  const [yLow, yHigh] = seedRange(height);
  controlNodes.length = 0;
  for (let i = 0; i < CONTROL_NODE_COUNT; i += 1) {
    controlNodes.push({
      x: between(xLow, xHigh),
      y: between(yLow, yHigh),
      vx: between(-0.25, 0.25),
      vy: between(-0.25, 0.25),
      radius: between(1.5, 5.0),
      colour: Math.random() > 0.45 ? CYAN : VIOLET,
    });
  }
}

// The canvas takes its container's size, then the nodes are seeded anew.
export function sizeControlGraph() {
  const canvas = byId("control-graph-canvas");
  if (!canvas) return;
  const box = canvas.parentElement;
  canvas.width = box ? box.clientWidth : 0;
  canvas.height = box ? box.clientHeight : 0;
  context = null;
  initControlGraph();
}

export function drawControlGraph() {
  const canvas = byId("control-graph-canvas");
  if (!canvas) return;
  if (!context || context.canvas !== canvas) context = canvas.getContext("2d");
  const ctx = context;
  const { width, height } = canvas;
  ctx.clearRect(0, 0, width, height);
  ctx.lineWidth = 1;
  for (let i = 0; i < controlNodes.length; i += 1) {
    const node = controlNodes[i];
    node.x += node.vx;
    node.y += node.vy;
    if (node.x < EDGE_MARGIN || node.x > width - EDGE_MARGIN) node.vx = -node.vx;
    if (node.y < EDGE_MARGIN || node.y > height - EDGE_MARGIN) node.vy = -node.vy;
    for (let j = i + 1; j < controlNodes.length; j += 1) {
      const other = controlNodes[j];
      const distance = Math.hypot(node.x - other.x, node.y - other.y);
      if (distance >= LINK_DISTANCE) continue;
      ctx.strokeStyle = `rgba(${CYAN}, ${(1 - distance / LINK_DISTANCE) * 0.22})`;
      ctx.beginPath();
      ctx.moveTo(node.x, node.y);
      ctx.lineTo(other.x, other.y);
      ctx.stroke();
    }
  }
  ctx.shadowBlur = 6;
  ctx.shadowColor = `rgba(${CYAN}, 0.4)`;
  for (const node of controlNodes) {
    ctx.fillStyle = `rgba(${node.colour}, 0.8)`;
    ctx.beginPath();
    ctx.arc(node.x, node.y, node.radius, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.shadowBlur = 0;
}
