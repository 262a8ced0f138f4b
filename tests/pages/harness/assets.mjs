// The page set as the program embeds it: every file under frontend/ except package.json,
// package-lock.json, vendor.json, node_modules/ and dotfiles (the same rules as
// tools/embed_assets.cpp), plus each file vendor.json maps from node_modules/.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const FRONTEND = path.join(REPO_ROOT, "frontend");

const EXCLUDED_FILES = new Set(["package.json", "package-lock.json", "vendor.json"]);

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

export function contentTypeOf(file) {
  return TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";
}

function walk(folder, relative, out) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    if (entry.name.startsWith(".") || entry.name === "node_modules") continue;
    const full = path.join(folder, entry.name);
    const served = `${relative}/${entry.name}`;
    if (entry.isDirectory()) walk(full, served, out);
    else if (entry.isFile() && !EXCLUDED_FILES.has(entry.name)) out.set(served, full);
  }
}

// Served path ("/index.html") -> file on disk.
export function embeddedFiles() {
  const files = new Map();
  walk(FRONTEND, "", files);
  const vendor = JSON.parse(fs.readFileSync(path.join(FRONTEND, "vendor.json"), "utf8"));
  for (const [served, source] of Object.entries(vendor)) {
    files.set(served, path.join(FRONTEND, "node_modules", source));
  }
  return files;
}

// Served path -> {body, contentType}, read once.
export function loadPageSet() {
  const set = new Map();
  for (const [served, file] of embeddedFiles()) {
    set.set(served, { body: fs.readFileSync(file), contentType: contentTypeOf(file) });
  }
  return set;
}

// The names of the IPC table, read from the native source.
export function ipcCommandNames() {
  const source = fs.readFileSync(path.join(REPO_ROOT, "src/ipc/command_table.cpp"), "utf8");
  return [...source.matchAll(/^\s*\{"([a-z_]+)",\s*k(?:Sync|Async)\b/gm)].map((match) => match[1]);
}
