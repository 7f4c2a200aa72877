// Runs the native simulator and its Node (wasm) build on the same arguments and checks that they
// agree: texts, whole numbers, member names and list lengths exactly, other numbers within 1e-9
// (relative beyond 1). The two maths libraries' cosines differ in the last bits, so the generated
// heights and curves are not equal to the letter.
// Usage: node compare.mjs NATIVE_SIM NODE_SIM_JS
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";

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

const runs = [["track", "0"], ["track", "2026-12-16"], ["race", "0"]];
const tolerance = 1e-9;

function simulate(command, args) {
  const r = spawnSync(command, args, { encoding: "utf8", maxBuffer: 64 << 20 });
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
  const name = args.join(" ");
  if (problems.length) {
    failed = true;
    console.log(`${name}: ${problems.length} disagreements`);
    for (const p of problems.slice(0, 20)) console.log(`  ${p}`);
  } else {
    console.log(`${name}: agree (largest difference of reals ${largest})`);
  }
}
process.exit(failed ? 1 : 0);
