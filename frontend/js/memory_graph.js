// The memory-graph tab: the knowledge graph as a force-directed network, its search, pointer
// dragging and the inspector. The first 400 nodes are simulated and drawn (the repulsion is
// quadratic in the node count); the selection and the dragged node are kept by id.
import { asText, byId, makeEl, setStatusLine } from "./dom.js";
import { graphStep, indexById } from "./graph_physics.js";
import { errorText, invoke } from "./native.js";
import { makeSprite, SpriteCache, stampCentred, textWidth } from "./sprites.js";
import { isOverlayRole, state } from "./state.js";

export const GRAPH_NODE_LIMIT = 400;
const NODE_RADIUS = 34;
const CIRCLE_RADIUS = 150;
const SEED_X = 250;
const EMPTY_INSPECTOR = "Select a node in the Memory Graph to inspect metadata, history, and neural links.";
const ARROW = "\u2794";

const CYAN = "0, 245, 255";
const ELECTRIC = "#00F5FF";
const MUTED = "#4B5563";
const PULSE_GLOW = "rgba(0, 245, 255, 0.18)";
const MONO = '"JetBrains Mono", monospace';
const PRIMARY = '"Outfit", sans-serif';
const TYPE_LOOKS = Object.freeze({
  person: { fill: "rgba(0, 245, 255, 0.06)", outline: "rgba(0, 245, 255, 0.3)", accent: "#00E5FF" },
  system: { fill: "rgba(138, 43, 226, 0.06)", outline: "rgba(138, 43, 226, 0.3)", accent: "#8A2BE2" },
  app: { fill: "rgba(16, 185, 129, 0.06)", outline: "rgba(16, 185, 129, 0.3)", accent: "#10b981" },
  project: { fill: "rgba(244, 63, 94, 0.06)", outline: "rgba(244, 63, 94, 0.3)", accent: "#f43f5e" },
});
const NEUTRAL_LOOK = { fill: "rgba(255, 255, 255, 0.03)", outline: "rgba(255, 255, 255, 0.1)", accent: "rgba(255, 255, 255, 0.4)" };

const SEED_NODES = [
  ["user", "User (Vorn)", "person", 250, 200],
  ["vorn_os", "VORN OS", "system", 400, 200],
  ["chrome", "Chrome", "app", 550, 120],
  ["vscode", "VS Code", "app", 550, 280],
  ["project_flutter", "Flutter App", "project", 700, 280],
];
const SEED_EDGES = [
  ["user", "vorn_os", "Controls"],
  ["vorn_os", "chrome", "Launches"],
  ["vorn_os", "vscode", "Launches"],
  ["vscode", "project_flutter", "Edits"],
];

// graph.nodes/edges: everything received; shownNodes/shownEdges: what is simulated and drawn.
export const graph = {
  nodes: SEED_NODES.map(([id, label, type, x, y]) => ({ id, label, type, x, y, vx: 0, vy: 0 })),
  edges: SEED_EDGES.map(([from, to, relation]) => ({ from, to, relation })),
  shownNodes: [],
  shownEdges: [],
  index: new Map(),
  selectedId: null,
  draggedId: null,
  searchQuery: "",
};
let context = null;
let loadError = "";

function typeLook(type) {
  return Object.prototype.hasOwnProperty.call(TYPE_LOOKS, type) ? TYPE_LOOKS[type] : NEUTRAL_LOOK;
}

function nodeById(id) {
  if (id === null) return null;
  const i = graph.index.get(id);
  return i === undefined ? null : graph.shownNodes[i];
}

function showStatus() {
  const total = graph.nodes.length;
  if (loadError) setStatusLine(byId("graph-status"), `Could not load the memory graph: ${loadError}`, true);
  else if (total > GRAPH_NODE_LIMIT) setStatusLine(byId("graph-status"), `Showing ${GRAPH_NODE_LIMIT} of ${total} entities`);
  else setStatusLine(byId("graph-status"), "");
}

function rebuildShown() {
  graph.shownNodes = graph.nodes.slice(0, GRAPH_NODE_LIMIT);
  graph.index = indexById(graph.shownNodes);
  graph.shownEdges = graph.edges.filter((edge) => graph.index.has(edge.from) && graph.index.has(edge.to));
  showStatus();
}
rebuildShown();

// Replaces the graph with a received one; nodes keep their place and speed by id.
export function mergeGraph(payload) {
  if (!payload || !Array.isArray(payload.nodes) || !Array.isArray(payload.edges)) return false;
  const previous = indexById(graph.nodes);
  graph.nodes = payload.nodes.map((raw) => {
    const id = asText(raw && raw.id);
    const old = previous.has(id) ? graph.nodes[previous.get(id)] : null;
    return {
      id,
      label: asText(raw && raw.label),
      type: asText(raw && raw.type),
      x: old ? old.x : 0,
      y: old ? old.y : 0,
      vx: old ? old.vx : 0,
      vy: old ? old.vy : 0,
    };
  });
  graph.edges = payload.edges.map((raw) => ({
    from: asText(raw && raw.from),
    to: asText(raw && raw.to),
    relation: asText(raw && raw.relation),
  }));
  rebuildShown();
  if (graph.selectedId !== null) displayInspectorDetails(nodeById(graph.selectedId) || findNode(graph.selectedId));
  return true;
}

function findNode(id) {
  return graph.nodes.find((node) => node.id === id) || null;
}

// The canvas takes its box's size; nodes without a place (x 0, missing, or the seed's 250) go
// on a circle around the centre.
export function resizeGraphCanvas() {
  const canvas = byId("graph-canvas");
  if (!canvas) return;
  const box = canvas.parentElement;
  canvas.width = box ? box.clientWidth : 0;
  canvas.height = box ? box.clientHeight : 0;
  context = null;
  const nodes = graph.shownNodes;
  nodes.forEach((node, i) => {
    if (typeof node.x === "number" && node.x !== 0 && Math.abs(node.x - SEED_X) > 5) return;
    const angle = (i / nodes.length) * Math.PI * 2;
    node.x = canvas.width / 2 + Math.cos(angle) * CIRCLE_RADIUS;
    node.y = canvas.height / 2 + Math.sin(angle) * CIRCLE_RADIUS;
  });
}

export async function loadMemoryGraph() {
  let answer;
  try {
    answer = await invoke("get_memory_graph");
  } catch (error) {
    console.warn("Failed to load memory graph:", errorText(error));
    loadError = errorText(error);
    showStatus();
    return;
  }
  loadError = "";
  if (mergeGraph(answer)) resizeGraphCanvas();
  showStatus();
}

export function onGraphUpdate(payload) {
  if (mergeGraph(payload) && !isOverlayRole() && state.currentTab === "graph") resizeGraphCanvas();
}

function canvasPoint(canvas, clientX, clientY) {
  const rect = canvas.getBoundingClientRect();
  return { x: clientX - rect.left, y: clientY - rect.top };
}

// ------------------------------------------------------------------ drawing

const LABEL_FONT = `500 10px ${PRIMARY}`;
const TYPE_FONT = `6.5px ${MONO}`;
const RELATION_FONT = `8.5px ${MONO}`;
// A node's picture: its circle with the outline's half width and a pixel of edge smoothing.
const NODE_BOX = 2 * (NODE_RADIUS + 3);
// A relation text's picture, its baseline on the centre line with room for the glyphs above it.
const RELATION_BOX_HEIGHT = 24;
// Every shown node selected or not, and the relation texts lit or not, with room to spare.
const sprites = new SpriteCache(4 * GRAPH_NODE_LIMIT, 24);

function isLitEdge(edge) {
  return graph.selectedId !== null && (edge.from === graph.selectedId || edge.to === graph.selectedId);
}

// Calls draw(edge, u, v, k) for each shown edge that is lit (or not).
function forEachEdge(lit, draw) {
  const { shownEdges, shownNodes, index } = graph;
  for (let k = 0; k < shownEdges.length; k += 1) {
    const edge = shownEdges[k];
    if (isLitEdge(edge) !== lit) continue;
    draw(edge, shownNodes[index.get(edge.from)], shownNodes[index.get(edge.to)], k);
  }
}

function paintRelation(ctx, relation, lit, x, y) {
  ctx.font = RELATION_FONT;
  ctx.textAlign = "center";
  ctx.fillStyle = lit ? `rgba(${CYAN}, 0.85)` : MUTED;
  ctx.fillText(relation, x, y);
}

function drawRelation(ctx, relation, lit, x, y) {
  const sprite = sprites.get(`relation\u0000${lit}\u0000${relation}`, () =>
    makeSprite(textWidth(RELATION_FONT, relation) + 4, RELATION_BOX_HEIGHT, (c, cx, cy) => paintRelation(c, relation, lit, cx, cy))
  );
  if (sprite) stampCentred(ctx, sprite, x, y);
  else paintRelation(ctx, relation, lit, x, y);
}

// The edges in layers, each layer one path or one style: plain lines, lit lines, relation
// texts, pulse glows, pulse dots. Setting a style per edge is what a software-drawn canvas pays
// for most with hundreds of edges.
function drawEdges(ctx, t) {
  const strokeLines = (lit, style, width) => {
    ctx.strokeStyle = style;
    ctx.lineWidth = width;
    ctx.beginPath();
    forEachEdge(lit, (edge, u, v) => {
      ctx.moveTo(u.x, u.y);
      ctx.lineTo(v.x, v.y);
    });
    ctx.stroke();
  };
  const fillPulses = (lits, style, radius) => {
    ctx.fillStyle = style;
    ctx.beginPath();
    for (const lit of lits) {
      forEachEdge(lit, (edge, u, v, k) => {
        const p = (t * 0.0015 + k * 0.25) % 1;
        const px = u.x + (v.x - u.x) * p;
        const py = u.y + (v.y - u.y) * p;
        ctx.moveTo(px + radius, py);
        ctx.arc(px, py, radius, 0, Math.PI * 2);
      });
    }
    ctx.fill();
  };
  strokeLines(false, "rgba(255, 255, 255, 0.06)", 1.25);
  strokeLines(true, `rgba(${CYAN}, 0.4)`, 2.5);
  for (const lit of [false, true]) {
    forEachEdge(lit, (edge, u, v) => drawRelation(ctx, edge.relation, lit, (u.x + v.x) / 2, (u.y + v.y) / 2 - 6));
  }
  // The glow is a soft disc behind the dot: a blurred shadow on every pulse costs far more.
  fillPulses([false, true], PULSE_GLOW, 7);
  fillPulses([false], ELECTRIC, 3);
  fillPulses([true], "#ffffff", 3);
}

// True when the search is on and the node's label holds it.
export function ringed(node) {
  return graph.searchQuery !== "" && node.label.toLowerCase().includes(graph.searchQuery);
}

// The node's circle and its two texts around (x, y).
function paintNode(ctx, node, selected, x, y) {
  const look = typeLook(node.type);
  ctx.fillStyle = selected ? `rgba(${CYAN}, 0.12)` : look.fill;
  ctx.strokeStyle = selected ? ELECTRIC : look.outline;
  ctx.lineWidth = selected ? 2.5 : 1.25;
  ctx.beginPath();
  ctx.arc(x, y, NODE_RADIUS, 0, Math.PI * 2);
  ctx.fill();
  ctx.stroke();
  ctx.textAlign = "center";
  ctx.fillStyle = "#ffffff";
  ctx.font = LABEL_FONT;
  ctx.fillText(node.label, x, y + 3);
  ctx.fillStyle = look.accent;
  ctx.font = TYPE_FONT;
  ctx.fillText(node.type.toUpperCase(), x, y + 15);
}

function nodeSprite(node, selected) {
  return sprites.get(`node\u0000${selected}\u0000${node.type}\u0000${node.label}`, () => {
    const width = Math.max(NODE_BOX, textWidth(LABEL_FONT, node.label) + 4, textWidth(TYPE_FONT, node.type.toUpperCase()) + 4);
    return makeSprite(width, NODE_BOX, (ctx, x, y) => paintNode(ctx, node, selected, x, y));
  });
}

// The search ring and the selection's halo change with time and place; the node itself is its
// picture, stamped.
function drawNode(ctx, node, t) {
  const selected = node.id === graph.selectedId;
  if (ringed(node)) {
    ctx.strokeStyle = `rgba(${CYAN}, 0.5)`;
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.arc(node.x, node.y, 42 + Math.sin(t * 0.1) * 3, 0, Math.PI * 2);
    ctx.stroke();
  }
  if (selected) {
    const halo = ctx.createRadialGradient(node.x, node.y, 20, node.x, node.y, 45);
    halo.addColorStop(0, `rgba(${CYAN}, 0.25)`);
    halo.addColorStop(1, `rgba(${CYAN}, 0)`);
    ctx.fillStyle = halo;
    ctx.beginPath();
    ctx.arc(node.x, node.y, 45, 0, Math.PI * 2);
    ctx.fill();
  }
  const sprite = nodeSprite(node, selected);
  if (sprite) stampCentred(ctx, sprite, node.x, node.y);
  else paintNode(ctx, node, selected, node.x, node.y);
}

export function updateAndDrawGraph() {
  const canvas = byId("graph-canvas");
  if (!canvas) return;
  if (!context || context.canvas !== canvas) context = canvas.getContext("2d");
  const pointer = canvasPoint(canvas, state.mouseX, state.mouseY);
  graphStep(graph.shownNodes, graph.shownEdges, {
    width: canvas.width,
    height: canvas.height,
    pointer,
    dragged: nodeById(graph.draggedId),
    index: graph.index,
  });
  const ctx = context;
  const t = state.globalTime;
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  sprites.startFrame();
  drawEdges(ctx, t);
  for (const node of graph.shownNodes) drawNode(ctx, node, t);
}

// ------------------------------------------------------------------ pointer and inspector

export function handleGraphMouseDown(event) {
  const point = canvasPoint(event.currentTarget, event.clientX, event.clientY);
  const hit = graph.shownNodes.find((node) => Math.hypot(node.x - point.x, node.y - point.y) <= NODE_RADIUS) || null;
  graph.draggedId = hit ? hit.id : null;
  graph.selectedId = hit ? hit.id : null;
  displayInspectorDetails(hit);
}

export function handleGraphMouseMove(event) {
  const node = nodeById(graph.draggedId);
  if (!node) return;
  const point = canvasPoint(event.currentTarget, event.clientX, event.clientY);
  node.x = point.x;
  node.y = point.y;
  node.vx = 0;
  node.vy = 0;
}

export function handleGraphMouseUp() {
  graph.draggedId = null;
}

function labelOf(id) {
  const node = findNode(id);
  return node ? node.label : id;
}

function relationLines(node) {
  const lines = [];
  for (const edge of graph.edges) {
    if (edge.to === node.id) lines.push(`${labelOf(edge.from)} ${ARROW} [${edge.relation}] ${ARROW} Self`);
  }
  for (const edge of graph.edges) {
    if (edge.from === node.id) lines.push(`Self ${ARROW} [${edge.relation}] ${ARROW} ${labelOf(edge.to)}`);
  }
  return lines;
}

function labelled(label, value, valueClass) {
  const paragraph = makeEl("p");
  paragraph.appendChild(makeEl("strong", "", label));
  if (value !== undefined) {
    paragraph.appendChild(document.createTextNode(" "));
    paragraph.appendChild(makeEl("span", valueClass, value));
  }
  return paragraph;
}

export function displayInspectorDetails(node) {
  const box = byId("inspector-details");
  if (!box) return;
  if (!node) {
    box.replaceChildren(makeEl("div", "inspector-empty", EMPTY_INSPECTOR));
    return;
  }
  const card = makeEl("div", "inspector-card");
  const heading = makeEl("h3");
  heading.appendChild(makeEl("span", "", node.label));
  heading.appendChild(makeEl("span", "tag", node.type));
  card.appendChild(heading);
  card.appendChild(labelled("System ID:", node.id, "inspector-id"));
  card.appendChild(labelled("Network Connections:"));
  const list = makeEl("ul");
  const lines = relationLines(node);
  if (lines.length === 0) list.appendChild(makeEl("li", "no-relations", "No active relations"));
  for (const line of lines) list.appendChild(makeEl("li", "", line));
  card.appendChild(list);
  box.replaceChildren(card);
}

export function attachGraphHandlers() {
  const canvas = byId("graph-canvas");
  if (canvas) {
    canvas.addEventListener("mousedown", handleGraphMouseDown);
    canvas.addEventListener("mousemove", handleGraphMouseMove);
  }
  window.addEventListener("mouseup", handleGraphMouseUp);
  const search = byId("graph-search");
  if (search) {
    search.addEventListener("input", () => {
      graph.searchQuery = search.value.toLowerCase().trim();
    });
  }
}
