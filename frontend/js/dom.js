// Small DOM helpers. Outside text only ever enters the page as text, and class names only ever
// come from fixed lists.

export function byId(id) {
  return document.getElementById(id);
}

// A payload field as text: a string as it is, a number or boolean as its text, anything else "".
export function asText(value) {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

// Sets an element's text; a missing element is skipped.
export function setText(element, text) {
  if (element) element.textContent = asText(text);
}

// A new element with an optional class and text.
export function makeEl(tag, className = "", text = undefined) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = asText(text);
  return element;
}

// The value when it is one of the list, else "".
export function pickClass(list, value) {
  return list.includes(value) ? value : "";
}

// A status line: the text, with the class `error` while it reports a failure.
export function setStatusLine(element, text, isError = false) {
  if (!element) return;
  element.textContent = asText(text);
  element.classList.toggle("error", Boolean(isError) && Boolean(text));
}

// A figure whose last refresh failed keeps its value, dimmed, with the error as its tooltip.
export function markStale(element, error) {
  if (!element) return;
  element.classList.add("stale");
  element.title = asText(error);
}

export function clearStale(element) {
  if (!element) return;
  element.classList.remove("stale");
  element.removeAttribute("title");
}

export const NO_FIGURE = "\u2014";

// A figure's text; with a reason instead, a dimmed dash with the reason as its tooltip.
export function setFigure(element, text, reason = "") {
  if (!element) return;
  element.textContent = reason ? NO_FIGURE : asText(text);
  element.classList.toggle("unmeasured", Boolean(reason));
  if (reason) element.title = reason;
  else element.removeAttribute("title");
}
