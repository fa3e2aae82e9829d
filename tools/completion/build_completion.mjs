// Builds the command-completion library: every spec module of
// @withfig/autocomplete reduced to the keys the program reads (name,
// description, subcommands, options), as one JSON object keyed by command
// name, gzip-compressed with the member name "completion.json".
//
// Usage: node build_completion.mjs OUTPUT.json.gz
import { existsSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { deflateRawSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = join(here, "node_modules", "@withfig", "autocomplete", "build");

function isTopLevel(name) {
  const parts = name.split("/");
  return parts.length === 1 || (parts.length === 2 && name.startsWith("@"));
}

function compareVersions(a, b) {
  const pa = a.split(".").map(Number);
  const pb = b.split(".").map(Number);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] || 0) - (pb[i] || 0);
    if (d !== 0) return d;
  }
  return 0;
}

// A module is either NAME.js, or a folder NAME/ of versioned descriptions whose
// newest version is taken.
function moduleFile(name) {
  const file = join(buildDir, name + ".js");
  if (existsSync(file)) return file;
  const folder = join(buildDir, name);
  if (!existsSync(folder)) return null;
  const versions = readdirSync(folder)
    .filter((f) => /^\d+(\.\d+)*\.js$/.test(f))
    .map((f) => f.slice(0, -3))
    .sort(compareVersions);
  return versions.length ? join(folder, versions[versions.length - 1] + ".js") : null;
}

const modules = new Map();
async function loadModule(name) {
  if (modules.has(name)) return modules.get(name);
  const file = moduleFile(name);
  let spec = null;
  if (file) {
    const loaded = await import(pathToFileURL(file).href);
    if (loaded.default && typeof loaded.default === "object") spec = loaded.default;
  }
  modules.set(name, spec);
  return spec;
}

function isName(value) {
  return typeof value === "string" || (Array.isArray(value) && value.every((v) => typeof v === "string"));
}

function reduceOption(option) {
  if (!option || typeof option !== "object" || !isName(option.name)) return null;
  const out = { name: option.name };
  if (typeof option.description === "string") out.description = option.description;
  return out;
}

// Generators, loaders and every other key are dropped.
function reduceNode(node) {
  const out = {};
  if (isName(node.name)) out.name = node.name;
  if (typeof node.description === "string") out.description = node.description;
  if (Array.isArray(node.subcommands)) {
    const subs = node.subcommands.filter((sub) => sub && typeof sub === "object").map(reduceNode);
    if (subs.length) out.subcommands = subs;
  }
  if (Array.isArray(node.options)) {
    const options = node.options.map(reduceOption).filter(Boolean);
    if (options.length) out.options = options;
  }
  return out;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// gzip with a file-name field and no time stamp, so the output is reproducible.
function gzipNamed(bytes, memberName) {
  const header = Buffer.from([0x1f, 0x8b, 8, 8, 0, 0, 0, 0, 2, 3]);
  const trailer = Buffer.alloc(8);
  trailer.writeUInt32LE(crc32(bytes), 0);
  trailer.writeUInt32LE(bytes.length >>> 0, 4);
  return Buffer.concat([header, Buffer.from(memberName + "\0", "latin1"), deflateRawSync(bytes, { level: 9 }), trailer]);
}

async function main() {
  const output = process.argv[2];
  if (!output) {
    console.error("usage: node build_completion.mjs OUTPUT.json.gz");
    process.exit(2);
  }
  const index = await import(pathToFileURL(join(buildDir, "index.js")).href);
  const library = {};
  for (const name of index.default.filter(isTopLevel)) {
    const spec = await loadModule(name);
    if (spec) library[name] = reduceNode(spec);
  }
  const json = Buffer.from(JSON.stringify(library), "utf8");
  writeFileSync(output, gzipNamed(json, "completion.json"));
  console.log(`completion.json: ${Object.keys(library).length} commands, ${json.length} bytes`);
}

await main();
