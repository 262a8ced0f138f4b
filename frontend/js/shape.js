// The overlay's visible parts, reported to the shell: the orb's circle, and the focus card,
// subtitle bar, toast and set-up card while each shows, as rounded rectangles in window
// pixels. The shell lets only those pixels take clicks (the desktop beneath gets the rest) and,
// on a desktop without a compositing manager, shows only those pixels. A report goes out when
// one of them shows, hides or changes size, when the window is resized and when the role is
// settled; an unchanged shape is not sent again. The command center reports nothing.
import { byId } from "./dom.js";

// The parts by how they are found; each counts while neither it nor a parent is hidden.
const PARTS = [
  () => byId("status-bubble"),
  () => byId("mini-card"),
  () => byId("subtitles-container"),
  () => byId("proactive-toast"),
  () => document.querySelector("#setup-overlay .setup-card"),
];

let lastSent = "";
let pending = false;

function currentWindow() {
  const bridge = window.__HALVEX_BRIDGE__;
  const current = bridge && bridge.window && bridge.window.getCurrentWindow();
  return current && typeof current.setShape === "function" ? current : null;
}

function isOverlayWindow() {
  return document.body !== null && document.body.classList.contains("window-main");
}

// The element's place in the window as laid out, without the tweens' transforms (a part that
// is sliding or growing in is reported where it comes to rest).
function layoutBox(element) {
  let x = 0;
  let y = 0;
  for (let at = element; at; at = at.offsetParent) {
    x += at.offsetLeft + (at === element ? 0 : at.clientLeft);
    y += at.offsetTop + (at === element ? 0 : at.clientTop);
  }
  return { x, y, width: element.offsetWidth, height: element.offsetHeight };
}

function cornerRadius(element, box) {
  const value = getComputedStyle(element).borderTopLeftRadius || "0";
  const amount = parseFloat(value) || 0;
  const radius = value.trim().endsWith("%") ? (amount / 100) * Math.min(box.width, box.height) : amount;
  return Math.min(radius, Math.min(box.width, box.height) / 2);
}

function shows(element) {
  return element !== null && element.closest(".hidden") === null && element.getClientRects().length > 0;
}

// The visible parts, in the order of PARTS.
export function overlayShape() {
  const parts = [];
  for (const find of PARTS) {
    const element = find();
    if (!shows(element)) continue;
    const box = layoutBox(element);
    if (box.width <= 0 || box.height <= 0) continue;
    parts.push({ ...box, radius: cornerRadius(element, box) });
  }
  return parts;
}

function report() {
  pending = false;
  if (!isOverlayWindow()) return;
  const target = currentWindow();
  if (!target) return;
  const parts = overlayShape();
  const text = JSON.stringify(parts);
  if (text === lastSent) return;
  lastSent = text;
  Promise.resolve(target.setShape(parts)).catch((error) => console.error("Failed to shape the overlay:", error));
}

// Many changes in one task give one report, made once they are all in.
function scheduleReport() {
  if (pending) return;
  pending = true;
  queueMicrotask(report);
}

// Starts watching the parts, the body's role class and the window's size.
export function watchOverlayShape() {
  const classes = new MutationObserver(scheduleReport);
  const sizes = typeof ResizeObserver === "function" ? new ResizeObserver(scheduleReport) : null;
  if (document.body) classes.observe(document.body, { attributes: true, attributeFilter: ["class"] });
  for (const find of PARTS) {
    const element = find();
    if (!element) continue;
    classes.observe(element, { attributes: true, attributeFilter: ["class"] });
    if (element.parentElement) classes.observe(element.parentElement, { attributes: true, attributeFilter: ["class"] });
    if (sizes) sizes.observe(element);
  }
  window.addEventListener("resize", scheduleReport);
  scheduleReport();
}
