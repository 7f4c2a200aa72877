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
const hands = [["--hands", "bot"], ["--hands", "keys"], ["--hands", "shaky"]];
const groups = 5;  // each kind of hands drives every track once, on one of five sets of perks

const records = [];
hands.forEach((how, h) => {
  for (let g = 0; g < groups; ++g) {
    const group = tracks.filter((_, i) => i % groups === g);
    const perks = `engine=${g % 5},wings=${(g + h) % 5},booster=${(g * 3) % 5},hull=${(g + 2 * h) % 5}`;
    const skill = String([0.55, 0.8, 1, 0.7, 0.9][g]);
    const args = ["record", ...group, ...how, "--skill", skill, "--perks", perks, "--bot-seed", String(1000 * h + 100 * g + 1)];
    const r = run(nativeSim, args);
    if (r.status !== 0) throw new Error(`zephlark-sim ${args.slice(0, 3).join(" ")} ... exited with ${r.status}: ${r.stderr}`);
    r.stdout.trim().split("\n").forEach((text, i) => records.push({ what: `${group[i]} ${how.join(" ")} --skill ${skill} --perks ${perks}`, text }));
  }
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
