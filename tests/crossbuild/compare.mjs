// Runs the native simulator and its Node (wasm) build on the same arguments and checks that they
// agree to the last bit: texts, numbers, member names and list lengths. The road is laid with the
// race's own cosine, not the C library's, whose last bits differ between the two builds.
// The seasonal commands run with TZ set to a zone with daylight saving: local dates come from the
// C library natively and from the JavaScript Date under Node, and both must follow the zone.
// Usage: node compare.mjs NATIVE_SIM NODE_SIM_JS
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

const [nativeSim, nodeSim] = process.argv.slice(2);
if (!nativeSim || !nodeSim) {
  console.error("usage: node compare.mjs NATIVE_SIM NODE_SIM_JS");
  process.exit(2);
}
for (const file of [nativeSim, nodeSim]) {
  if (!existsSync(file)) {
    console.error(`compare: ${file} is missing (build the native and the web presets first)`);
    process.exit(1);
  }
}

const documentFile = fileURLToPath(new URL("seasons.json", import.meta.url));
const runs = [
  ["track", "0"], ["track", "2026-12-16"], ["race", "0"],
  ["season", "1824935400000"],                          // 2027-10-31 00:30 in Berlin: the clocks go back at 03:00
  ["season", "1837636200000"],                          // 2028-03-25 23:30: the clocks go forward at 02:00
  ["season", "1837636200000", "--doc", documentFile],
  ["season", "1806188400000", "--doc", documentFile],   // 2027-03-28 00:00, the first minute of a short day
  ["season", "1806188399999", "--doc", documentFile],   // and the last moment of the day before
  ["season", "1803985200000", "--doc", documentFile],   // 2027-03-02: a window written from 02-29
  ["season", "1796083200000"],                          // 2026-12-01 00:00 UTC, 01:00 in Berlin
  ["catalogue"], ["catalogue", "--doc", documentFile], ["validate", documentFile],
  ["key", " quv-7h2kq 9xm4v.bzoc8_pd6tr "], ["version", "0.2.10", "0.2.9"], ["time", "83.456"],
];
const env = { ...process.env, TZ: "Europe/Berlin" };
const tolerance = 0;

function simulate(command, args) {
  const r = spawnSync(command, args, { encoding: "utf8", maxBuffer: 64 << 20, env });
  if (r.status !== 0) throw new Error(`${command} ${args.join(" ")} exited with ${r.status}: ${r.stderr}`);
  return JSON.parse(r.stdout);
}

// Appends every disagreement between a and b below path to problems; returns the largest
// difference of two non-whole numbers seen.
function compare(a, b, path, problems) {
  const kind = (v) => (Array.isArray(v) ? "list" : v === null ? "null" : typeof v);
  if (kind(a) !== kind(b)) {
    problems.push(`${path}: ${kind(a)} against ${kind(b)}`);
    return 0;
  }
  let largest = 0;
  if (kind(a) === "list") {
    if (a.length !== b.length) problems.push(`${path}: ${a.length} items against ${b.length}`);
    for (let i = 0; i < Math.min(a.length, b.length); ++i)
      largest = Math.max(largest, compare(a[i], b[i], `${path}[${i}]`, problems));
  } else if (kind(a) === "object") {
    const keysA = Object.keys(a).join(",");
    const keysB = Object.keys(b).join(",");
    if (keysA !== keysB) problems.push(`${path}: members ${keysA} against ${keysB}`);
    for (const key of Object.keys(a))
      if (key in b) largest = Math.max(largest, compare(a[key], b[key], `${path}.${key}`, problems));
  } else if (kind(a) === "number" && !(Number.isInteger(a) && Number.isInteger(b))) {
    const difference = Math.abs(a - b);
    if (!(difference <= tolerance * Math.max(1, Math.abs(a), Math.abs(b))))
      problems.push(`${path}: ${a} against ${b}`);
    largest = difference;
  } else if (a !== b) {
    problems.push(`${path}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);
  }
  return largest;
}

let failed = false;
for (const args of runs) {
  const problems = [];
  const largest = compare(simulate(nativeSim, args), simulate(process.execPath, [nodeSim, ...args]), "", problems);
  const name = args.map((a) => (a === documentFile ? "seasons.json" : a)).join(" ");
  if (problems.length) {
    failed = true;
    console.log(`${name}: ${problems.length} disagreements`);
    for (const p of problems.slice(0, 20)) console.log(`  ${p}`);
  } else {
    console.log(`${name}: agree (largest difference of reals ${largest})`);
  }
}
process.exit(failed ? 1 : 0);
