// Outside text is text: the page code never builds markup from strings or code from text.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { FRONTEND } from "./harness/assets.mjs";

const RULES = [
  ["innerHTML", /\binnerHTML\b/],
  ["outerHTML", /\bouterHTML\b/],
  ["insertAdjacentHTML", /\binsertAdjacentHTML\b/],
  ["document.write", /\bdocument\s*\.\s*write(ln)?\s*\(/],
  ["eval", /(^|[^.\w])eval\s*\(/],
  ["new Function", /\bnew\s+Function\s*\(/],
  ["a string passed to setTimeout/setInterval", /\bset(Timeout|Interval)\s*\(\s*["'`]/],
  ["an inline on… attribute", /<[a-z][^>]*\son[a-z]+\s*=/i],
];

// Every page file of frontend/ except the vendored packages.
function pageFiles(folder = FRONTEND, out = []) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    if (entry.name === "node_modules" || entry.name.startsWith(".")) continue;
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) pageFiles(full, out);
    else if (/\.(html|js|mjs|css)$/.test(entry.name)) out.push(full);
  }
  return out;
}

export function findings(text) {
  return RULES.filter(([, pattern]) => pattern.test(text)).map(([name]) => name);
}

test("the rules catch what they are meant to catch", () => {
  const cases = [
    ["el.innerHTML = x", ["innerHTML"]],
    ["el.insertAdjacentHTML('beforeend', x)", ["insertAdjacentHTML"]],
    ["document.write(x)", ["document.write"]],
    ["eval(code)", ["eval"]],
    ["const f = new Function('return 1')", ["new Function"]],
    ["setTimeout('go()', 10)", ["a string passed to setTimeout/setInterval"]],
    ['<button onclick="go()">', ["an inline on… attribute"]],
    ["el.textContent = x; setTimeout(go, 10); retrieval(x)", []],
  ];
  for (const [text, expected] of cases) assert.deepEqual(findings(text), expected, text);
});

test("no page file builds markup or code from text", () => {
  const files = pageFiles();
  assert.ok(files.some((file) => file.endsWith("main.js")));
  assert.ok(files.some((file) => file.endsWith(path.join("js", "overlay.js"))));
  const found = files.flatMap((file) => findings(fs.readFileSync(file, "utf8")).map((rule) => `${path.relative(FRONTEND, file)}: ${rule}`));
  assert.deepEqual(found, []);
});

test("command_center.html is index.html without the set-up overlay and with a fixed role", () => {
  const index = fs.readFileSync(path.join(FRONTEND, "index.html"), "utf8");
  const center = fs.readFileSync(path.join(FRONTEND, "command_center.html"), "utf8");
  const withoutRoleScript = (text) => text.replace(/<script>[\s\S]*?<\/script>/, "<script>role</script>");
  const withoutSetup = (text) => text.replace(/\n  <div id="setup-overlay"[\s\S]*?\n  <\/div>\n/, "\n");
  assert.ok(index.includes('id="setup-overlay"'));
  assert.ok(!center.includes('id="setup-overlay"'));
  assert.ok(center.includes('window._detectedWindowLabel = "command_center"'));
  const lines = (text) => text.replace(/\n\s*\n/g, "\n");
  assert.equal(lines(withoutRoleScript(center)), lines(withoutRoleScript(withoutSetup(index))));
});

test("the pages load no font service and nothing from outside the page set", () => {
  for (const name of ["index.html", "command_center.html"]) {
    const text = fs.readFileSync(path.join(FRONTEND, name), "utf8");
    assert.ok(!/https?:\/\//.test(text.replace(/xmlns="http:\/\/www\.w3\.org\/2000\/svg"/g, "")), name);
    assert.ok(!/rel="(preconnect|dns-prefetch)"/.test(text), name);
    const head = text.slice(0, text.indexOf("</head>"));
    const order = [...head.matchAll(/<(meta charset|meta name="viewport"|title|script src="\/vendor\/gsap|script src="\/vendor\/lucide|link rel="stylesheet"|script>|script type="module")/g)].map((m) => m[1]);
    assert.deepEqual(order, ["meta charset", 'meta name="viewport"', "title", 'script src="/vendor/gsap', 'script src="/vendor/lucide', 'link rel="stylesheet"', "script>", 'script type="module"'], name);
  }
  const css = fs.readFileSync(path.join(FRONTEND, "styles.css"), "utf8");
  assert.ok(!/@import|https?:\/\/(?!www\.w3\.org)/.test(css));
});
