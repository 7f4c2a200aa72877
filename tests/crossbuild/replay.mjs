// A run is the same run in every build: records driven natively (the bot at several skills, the
// bot's choices as held keys, shaky hands with stray boosts, on varied perks) on 400 consecutive
// days' daily sprints and on the twelve tracks are replayed by the native simulator and by its
// Node (wasm) build, which must print the same finish and final state to the last bit, each at the
// record's own time.
// Usage: node replay.mjs NATIVE_SIM NODE_SIM_JS
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [nativeSim, nodeSim] = process.argv.slice(2);
if (!nativeSim || !nodeSim) {
  console.error("usage: node replay.mjs NATIVE_SIM NODE_SIM_JS");
  process.exit(2);
}

function run(command, args) {
  const r = spawnSync(command, args, { encoding: "utf8", maxBuffer: 256 << 20 });
  if (r.error) throw r.error;
  return r;
}

const tracks = [];
const first = Date.UTC(2026, 0, 1);
for (let d = 0; d < 400; ++d) tracks.push(new Date(first + d * 86400000).toISOString().slice(0, 10));
for (let t = 0; t < 12; ++t) tracks.push(String(t));
const hands = [
  (i) => ["--hands", "bot", "--skill", String([0.55, 0.8, 1][i % 3])],
  () => ["--hands", "keys"],
  () => ["--hands", "shaky", "--skill", "0.9"],
];

const records = [];
tracks.forEach((track, i) => {
  hands.forEach((how, h) => {
    const perks = `engine=${i % 5},wings=${(i + h) % 5},booster=${(i * 3) % 5},hull=${(i + 2 * h) % 5}`;
    const args = ["record", track, ...how(i), "--perks", perks, "--bot-seed", String(i * 3 + h + 1)];
    const r = run(nativeSim, args);
    if (r.status !== 0) throw new Error(`zephlark-sim ${args.join(" ")} exited with ${r.status}: ${r.stderr}`);
    records.push({ what: `${track} ${how(i).join(" ")}`, text: r.stdout.trim() });
  });
});

const dir = mkdtempSync(join(tmpdir(), "zl-replay-"));
try {
  const file = join(dir, "records.jsonl");
  writeFileSync(file, records.map((r) => r.text).join("\n") + "\n");
  const native = run(nativeSim, ["replay", file]);
  const wasm = run(process.execPath, [nodeSim, "replay", file]);
  for (const [name, r] of [["native", native], ["wasm", wasm]])
    if (r.status !== 0) throw new Error(`${name} replay exited with ${r.status}: ${r.stderr}`);
  const a = native.stdout.trim().split("\n");
  const b = wasm.stdout.trim().split("\n");
  let agree = 0;
  const problems = [];
  records.forEach((record, i) => {
    const line = a[i] ?? "";
    if (line === b[i] && JSON.parse(line).exact) ++agree;
    else if (problems.length < 5) problems.push(`${record.what}:\n  native ${line.slice(0, 300)}\n  wasm   ${(b[i] ?? "").slice(0, 300)}`);
  });
  console.log(`${agree} of ${records.length} recorded runs replay to the same bits in both builds`);
  if (agree !== records.length || a.length !== records.length || b.length !== records.length) {
    console.error(problems.join("\n"));
    process.exit(1);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
