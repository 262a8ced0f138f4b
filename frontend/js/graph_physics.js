// One step of the memory graph's force simulation, free of the page: repulsion between every
// pair within 350 px, springs along edges, a pull to the centre, a push away from the pointer,
// damping, then the border clamp. The dragged node takes no force and is not clamped.

export const PHYSICS = Object.freeze({
  repulsion: 1200,
  repulsionRange: 350,
  stiffness: 0.003,
  restLength: 140,
  centrePull: 0.05,
  damping: 0.82,
  pointerRange: 100,
  pointerPush: 150,
  border: 40,
});

// Clamps to [lo, hi]; a range too narrow for its borders keeps the value on its centre line.
export function clampInside(value, size, border = PHYSICS.border) {
  if (size < 2 * border) return size / 2;
  return Math.max(border, Math.min(size - border, value));
}

// Id -> index of the first node with that id.
export function indexById(nodes) {
  const index = new Map();
  nodes.forEach((node, i) => {
    if (!index.has(node.id)) index.set(node.id, i);
  });
  return index;
}

// view: {width, height, pointer: {x, y} | null, dragged: node | null, index: Map | undefined}
export function graphStep(nodes, edges, view) {
  const { width, height } = view;
  const dragged = view.dragged || null;
  const index = view.index || indexById(nodes);
  const push = (node, fx, fy) => {
    if (node === dragged) return;
    node.vx += fx;
    node.vy += fy;
  };

  for (let i = 0; i < nodes.length; i += 1) {
    const u = nodes[i];
    for (let j = i + 1; j < nodes.length; j += 1) {
      const v = nodes[j];
      const dx = v.x - u.x;
      const dy = v.y - u.y;
      const q = dx * dx + dy * dy + 0.01;
      const d = Math.sqrt(q);
      if (d >= PHYSICS.repulsionRange) continue;
      const force = PHYSICS.repulsion / q;
      push(u, (-dx / d) * force, (-dy / d) * force);
      push(v, (dx / d) * force, (dy / d) * force);
    }
  }

  for (const edge of edges) {
    const from = index.get(edge.from);
    const to = index.get(edge.to);
    if (from === undefined || to === undefined) continue;
    const u = nodes[from];
    const v = nodes[to];
    const dx = v.x - u.x;
    const dy = v.y - u.y;
    const d = Math.sqrt(dx * dx + dy * dy) + 0.01;
    const force = (d - PHYSICS.restLength) * PHYSICS.stiffness;
    push(u, (dx / d) * force, (dy / d) * force);
    push(v, (-dx / d) * force, (-dy / d) * force);
  }

  const cx = width / 2;
  const cy = height / 2;
  for (const node of nodes) {
    if (node === dragged) continue;
    node.vx += (cx - node.x) * PHYSICS.centrePull;
    node.vy += (cy - node.y) * PHYSICS.centrePull;
    if (view.pointer) {
      const px = node.x - view.pointer.x;
      const py = node.y - view.pointer.y;
      const m = Math.sqrt(px * px + py * py + 0.01);
      if (m < PHYSICS.pointerRange) {
        node.vx += (px / m) * (PHYSICS.pointerPush / m);
        node.vy += (py / m) * (PHYSICS.pointerPush / m);
      }
    }
    node.vx *= PHYSICS.damping;
    node.vy *= PHYSICS.damping;
    node.x = clampInside(node.x + node.vx, width);
    node.y = clampInside(node.y + node.vy, height);
  }
}
