// The memory graph: the simulation step as a pure function, merging received graphs, the first
// sizing, the inspector, search, pointer picking and dragging, the size bound and failures.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browserForFile } from "./harness/browser.mjs";
import { look, openCenter, showTab } from "./harness/command_center.mjs";

const browser = browserForFile();

// Runs graphStep in the page on the given nodes; edges and view as graphStep takes them.
async function step(run, nodes, edges, view) {
  return run.withTest((t, [n, e, v]) => {
    const copy = n.map((node) => ({ ...node }));
    const dragged = v.draggedIndex === undefined ? null : copy[v.draggedIndex];
    t.graphStep(copy, e, { width: v.width, height: v.height, pointer: v.pointer || null, dragged });
    return copy;
  }, [nodes, edges, view]);
}

const node = (id, x, y, vx = 0, vy = 0) => ({ id, label: id, type: "app", x, y, vx, vy });
const VIEW = { width: 1000, height: 1000 };

test("graphStep: coincident nodes, springs at, below and above rest length, and a dragged node", async () => {
  const run = await openCenter(browser());
  const coincident = await step(run, [node("a", 500, 500), node("b", 500, 500)], [], VIEW);
  for (const n of coincident) for (const key of ["x", "y", "vx", "vy"]) assert.ok(Number.isFinite(n[key]), `${n.id}.${key}`);

  // A pair placed symmetrically about the centre, with and without an edge between them.
  const pair = (gap) => [node("a", 500 - gap / 2, 500), node("b", 500 + gap / 2, 500)];
  const edge = [{ from: "a", to: "b", relation: "r" }];
  const spread = (nodes) => nodes[1].vx - nodes[0].vx;
  const cases = [
    [140, (withEdge, without) => assert.ok(Math.abs(withEdge[0].vx - without[0].vx) < 1e-4 && Math.abs(withEdge[1].vx - without[1].vx) < 1e-4)],
    [100, (withEdge, without) => assert.ok(spread(withEdge) > spread(without) + 1e-3)],
    [200, (withEdge, without) => assert.ok(spread(withEdge) < spread(without) - 1e-3)],
  ];
  for (const [gap, check] of cases) {
    check(await step(run, pair(gap), edge, VIEW), await step(run, pair(gap), [], VIEW));
  }

  // Dragged: untouched by forces and the clamp; released, clamped on the next step.
  const border = [node("a", 3, 997), node("b", 30, 990)];
  const held = await step(run, border, edge, { ...VIEW, draggedIndex: 0 });
  assert.deepEqual([held[0].x, held[0].y, held[0].vx, held[0].vy], [3, 997, 0, 0]);
  const released = await step(run, border, edge, VIEW);
  assert.ok(released[0].x >= 40 && released[0].y <= 960, JSON.stringify(released[0]));
  // A canvas narrower than both borders keeps nodes on its centre line.
  const narrow = await step(run, [node("a", 10, 10)], [], { width: 60, height: 300 });
  assert.equal(narrow[0].x, 30);
  await run.close();
});

async function graphNodes(run) {
  return run.withTest((t) => t.graph.nodes.map((n) => ({ id: n.id, x: n.x, y: n.y, vx: n.vx, vy: n.vy })));
}

async function canvasCentre(run) {
  return run.page.evaluate(() => {
    const canvas = document.getElementById("graph-canvas");
    return { x: canvas.width / 2, y: canvas.height / 2 };
  });
}

test("the first sizing moves only the user seed onto the circle; a received graph keeps seeds by id", async () => {
  const run = await openCenter(browser(), { answers: { get_memory_graph: { hold: true } } });
  const seeds = await graphNodes(run);
  const centre = await canvasCentre(run);
  const user = seeds.find((n) => n.id === "user");
  assert.ok(Math.abs(Math.hypot(user.x - centre.x, user.y - centre.y) - 150) < 1e-9, JSON.stringify(user));
  assert.deepEqual(
    seeds.filter((n) => n.id !== "user").map((n) => [n.id, n.x, n.y]),
    [["vorn_os", 400, 200], ["chrome", 550, 120], ["vscode", 550, 280], ["project_flutter", 700, 280]]
  );

  const loading = run.page.evaluate(async () => (await import("/js/memory_graph.js")).loadMemoryGraph());
  await run.advance(1);
  const before = await graphNodes(run);
  await run.release("get_memory_graph", {
    value: { nodes: [{ id: "user", label: "Me", type: "person" }, { id: "vorn_os", label: "VORN OS", type: "system" }, { id: "new", label: "New", type: "app" }], edges: [] },
  });
  await loading;
  const after = await graphNodes(run);
  assert.deepEqual(after.slice(0, 2), before.slice(0, 2));
  const added = after[2];
  const centreNow = await canvasCentre(run);
  assert.ok(Math.abs(Math.hypot(added.x - centreNow.x, added.y - centreNow.y) - 150) < 1e-9, JSON.stringify(added));
  await run.close();
});

async function inspector(run) {
  return run.page.evaluate(() => ({
    heading: document.querySelector("#inspector-details h3") ? document.querySelector("#inspector-details h3").textContent : null,
    id: document.querySelector("#inspector-details .inspector-id") ? document.querySelector("#inspector-details .inspector-id").textContent : null,
    relations: Array.from(document.querySelectorAll("#inspector-details li")).map((li) => li.textContent),
    empty: document.querySelector("#inspector-details .inspector-empty") ? document.querySelector("#inspector-details .inspector-empty").textContent : null,
    markup: document.querySelectorAll("#inspector-details script").length,
  }));
}

// Moves a node to a free corner and presses the mouse on it (frames are paused meanwhile).
async function pressOn(run, id) {
  const point = await run.page.evaluate(async (nodeId) => {
    const { graph } = await import("/js/memory_graph.js");
    const target = graph.shownNodes.find((n) => n.id === nodeId);
    const canvas = document.getElementById("graph-canvas");
    target.x = canvas.width - 60;
    target.y = canvas.height - 60;
    const rect = canvas.getBoundingClientRect();
    return { x: rect.left + target.x, y: rect.top + target.y };
  }, id);
  await run.page.mouse.move(point.x, point.y);
  await run.page.mouse.down();
  await run.page.mouse.up();
}

test("the inspector, the search rings and picking the first of overlapping nodes", async () => {
  const run = await openCenter(browser(), { answers: { get_memory_graph: { error: "no store" } } });
  await showTab(run, "graph");
  await pressOn(run, "vscode");
  assert.deepEqual(await inspector(run), {
    heading: "VS Codeapp",
    id: "vscode",
    relations: ["VORN OS ➔ [Launches] ➔ Self", "Self ➔ [Edits] ➔ Flutter App"],
    empty: null,
    markup: 0,
  });

  const rings = async (query) => {
    await run.page.fill("#graph-search", query);
    return run.page.evaluate(async () => {
      const { graph, ringed } = await import("/js/memory_graph.js");
      return graph.shownNodes.filter(ringed).map((n) => n.id);
    });
  };
  assert.deepEqual(await rings("chro"), ["chrome"]);
  assert.deepEqual(await rings("  CHRO "), ["chrome"]);
  assert.deepEqual(await rings(""), []);

  // Two nodes on one spot: the press picks the earlier in the list.
  const picked = await run.page.evaluate(async () => {
    const { graph } = await import("/js/memory_graph.js");
    const [a, b] = [graph.shownNodes[2], graph.shownNodes[3]];
    b.x = a.x;
    b.y = a.y;
    const rect = document.getElementById("graph-canvas").getBoundingClientRect();
    const options = { clientX: rect.left + a.x + 5, clientY: rect.top + a.y, bubbles: true };
    document.getElementById("graph-canvas").dispatchEvent(new MouseEvent("mousedown", options));
    window.dispatchEvent(new MouseEvent("mouseup", options));
    return [a.id, graph.selectedId];
  });
  assert.equal(picked[1], picked[0]);

  // A press on empty canvas clears the selection.
  await run.page.evaluate(() => {
    const rect = document.getElementById("graph-canvas").getBoundingClientRect();
    const options = { clientX: rect.left + 2, clientY: rect.top + 2, bubbles: true };
    document.getElementById("graph-canvas").dispatchEvent(new MouseEvent("mousedown", options));
  });
  assert.equal((await inspector(run)).empty, "Select a node in the Memory Graph to inspect metadata, history, and neural links.");
  await run.close();
});

test("inspector texts: an unknown end shows its id, no edge shows no relations, markup stays text", async () => {
  const run = await openCenter(browser());
  const rows = await run.page.evaluate(async () => {
    const { displayInspectorDetails, mergeGraph, graph } = await import("/js/memory_graph.js");
    mergeGraph({
      nodes: [{ id: "a", label: "<script>x</script>", type: "app" }, { id: "b", label: "B", type: "person" }],
      edges: [{ from: "a", to: "ghost", relation: "knows" }],
    });
    const read = () => ({
      heading: document.querySelector("#inspector-details h3").textContent,
      relations: Array.from(document.querySelectorAll("#inspector-details li")).map((li) => [li.className, li.textContent]),
      scripts: document.querySelectorAll("#inspector-details script").length,
    });
    displayInspectorDetails(graph.nodes[0]);
    const first = read();
    displayInspectorDetails(graph.nodes[1]);
    return [first, read()];
  });
  assert.deepEqual(rows, [
    { heading: "<script>x</script>app", relations: [["", "Self ➔ [knows] ➔ ghost"]], scripts: 0 },
    { heading: "Bperson", relations: [["no-relations", "No active relations"]], scripts: 0 },
  ]);
  await run.close();
});

test("a node dragged onto the border stays there until release, then comes 40 px inside", async () => {
  const run = await openCenter(browser(), { answers: { get_memory_graph: { error: "no store" } } });
  await showTab(run, "graph");
  const start = await run.page.evaluate(async () => {
    const { graph } = await import("/js/memory_graph.js");
    const target = graph.shownNodes.find((n) => n.id === "chrome");
    const rect = document.getElementById("graph-canvas").getBoundingClientRect();
    return { x: rect.left + target.x, y: rect.top + target.y, right: rect.right, bottom: rect.bottom, width: rect.width, height: rect.height };
  });
  await run.page.mouse.move(start.x, start.y);
  await run.page.mouse.down();
  // The right border, half-way down (the box's rounded corners clip the canvas).
  const edge = { x: start.width - 2, y: Math.round(start.height / 2) };
  await run.page.mouse.move(start.right - 2, start.bottom - start.height + edge.y, { steps: 5 });
  await run.advance(500);
  const chrome = () => run.withTest((t) => t.graph.shownNodes.find((n) => n.id === "chrome"));
  const held = await chrome();
  assert.ok(Math.abs(held.x - edge.x) < 1 && Math.abs(held.y - edge.y) < 1, JSON.stringify(held));
  assert.deepEqual([held.vx, held.vy], [0, 0]);
  await run.page.mouse.up();
  await run.advance(20);
  const released = await chrome();
  assert.ok(released.x <= start.width - 40, JSON.stringify(released));
  await run.close();
});

test("1,000 received nodes: 400 simulated and drawn, the status says so; odd fields stay text", async () => {
  const nodes = Array.from({ length: 1000 }, (_, i) => ({ id: `n${i}`, label: `N${i}`, type: "app" }));
  nodes[1] = { id: 5, label: null, type: "person" };
  const edges = [{ from: "n0", to: 5, relation: "r" }, { from: "n0", to: "n999", relation: "far" }];
  const run = await openCenter(browser(), { answers: { get_memory_graph: { value: { nodes, edges } } } });
  await showTab(run, "graph");
  const counts = await run.withTest((t) => [t.graph.nodes.length, t.graph.shownNodes.length, t.graph.shownEdges.length]);
  assert.deepEqual(counts, [1000, 400, 1]);
  assert.equal((await look(run, "graph-status")).text, "Showing 400 of 1000 entities");
  await run.page.evaluate(async () => {
    const { displayInspectorDetails, graph } = await import("/js/memory_graph.js");
    displayInspectorDetails(graph.shownNodes[1]);
  });
  assert.deepEqual(
    await run.page.evaluate(() => [document.querySelector("#inspector-details h3").textContent, document.querySelector(".inspector-id").textContent]),
    ["person", "5"]
  );
  const frameBefore = await run.withTest((t) => t.globalTime);
  await run.advance(200);
  assert.ok((await run.withTest((t) => t.globalTime)) > frameBefore);
  assert.deepEqual((await run.consoleLines("error")).filter((line) => line.text.includes("drawer")), []);
  await run.close();
});

test("a rejected load keeps the graph, says so, and the canvas is sized", async () => {
  const run = await openCenter(browser(), { answers: { get_memory_graph: { error: "poisoned lock: another task failed inside" } } });
  await showTab(run, "graph");
  assert.deepEqual(
    await run.withTest((t) => t.graph.nodes.map((n) => n.id)),
    ["user", "vorn_os", "chrome", "vscode", "project_flutter"]
  );
  const status = await look(run, "graph-status");
  assert.equal(status.text, "Could not load the memory graph: poisoned lock: another task failed inside");
  assert.match(status.className, /\berror\b/);
  const size = await run.page.evaluate(() => [document.getElementById("graph-canvas").width, document.getElementById("graph-canvas").height]);
  assert.ok(size[0] > 100 && size[1] > 100, JSON.stringify(size));
  await run.close();
});

test("stamped pictures: a few made per frame, then reused; the cache starts over at its limit and when a font loads", async () => {
  const run = await openCenter(browser());
  const seen = await run.page.evaluate(async () => {
    const { SpriteCache, makeSprite } = await import("/js/sprites.js");
    const cache = new SpriteCache(3, 2);
    let made = 0;
    const make = () => {
      made += 1;
      return makeSprite(7, 4, () => {});
    };
    const frame = (keys) => {
      cache.startFrame();
      return keys.map((key) => cache.get(key, make));
    };
    const first = frame(["a", "b", "c"]);
    const afterFirst = { made, held: first.map((s) => s !== null), size: [first[0].width, first[0].height] };
    const second = frame(["a", "b", "c"]);
    const reused = second[0] === first[0] && second[1] === first[1];
    frame(["d"]);
    const atLimit = { size: cache.size, made };
    document.fonts.dispatchEvent(new Event("loadingdone"));
    const afterFont = cache.size;
    frame(["a"]);
    return { afterFirst, madeSecond: second.map((s) => s !== null), reused, atLimit, afterFont, madeAgain: made };
  });
  assert.deepEqual(seen.afterFirst, { made: 2, held: [true, true, false], size: [8, 4] });
  assert.deepEqual(seen.madeSecond, [true, true, true]);
  assert.equal(seen.reused, true);
  // "d" made the fourth: the cache of three started over and holds it alone.
  assert.deepEqual(seen.atLimit, { size: 1, made: 4 });
  assert.equal(seen.afterFont, 0);
  assert.equal(seen.madeAgain, 5);
  await run.close();
});
