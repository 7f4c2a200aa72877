// zephlark-sim from the outside: its answers to bad arguments, its options, and the shape of
// what it prints. Usage: node sim_cli.test.mjs path/to/zephlark-sim (or the Node build's .js)
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import test from "node:test";

const sim = process.argv[2];
if (!sim) {
  console.error("usage: node sim_cli.test.mjs path/to/zephlark-sim");
  process.exit(2);
}

const [command, prefix] = sim.endsWith(".js") ? [process.execPath, [sim]] : [sim, []];

function run(...args) {
  const r = spawnSync(command, [...prefix, ...args], { encoding: "utf8", maxBuffer: 64 << 20 });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

function runJson(...args) {
  const r = run(...args);
  assert.equal(r.status, 0, r.err);
  return JSON.parse(r.out);
}

test("bad arguments get a message on stderr and status 2", () => {
  const cases = [
    [[], /no command/],
    [["fly", "0"], /unknown command 'fly'/],
    [["track"], /needs a track/],
    [["track", "12"], /no such track '12'/],
    [["track", "-1"], /no such track/],
    [["track", "1x"], /no such track/],
    [["track", "2026-13-01"], /no such track/],
    [["track", "2026-1-01"], /no such track/],
    [["track", "0", "--skill", "1"], /takes no options/],
    [["race", "0", "--skill"], /needs a value/],
    [["race", "0", "--skill", "1.5"], /--skill/],
    [["race", "0", "--skill", "fast"], /--skill/],
    [["race", "0", "--perks", "engine=5"], /--perks/],
    [["race", "0", "--perks", "turbo=1"], /--perks/],
    [["race", "0", "--perks", "engine"], /--perks/],
    [["race", "0", "--bot-seed", "-3"], /--bot-seed/],
    [["race", "0", "--max-time", "soon"], /--max-time/],
    [["race", "0", "--laps", "2"], /unknown option '--laps'/],
  ];
  for (const [args, message] of cases) {
    const r = run(...args);
    assert.equal(r.status, 2, args.join(" "));
    assert.match(r.err, message, args.join(" "));
    assert.equal(r.out, "", args.join(" "));
  }
});

test("track prints the definition, counts, objects, curves and heights", () => {
  const t = runJson("track", "0");
  assert.deepEqual(Object.keys(t), ["def", "segments", "counts", "maxId", "objects", "curves", "heights"]);
  assert.deepEqual(Object.keys(t.def),
    ["index", "region", "name", "laps", "seed", "curviness", "hills", "rocks", "rivalPace"]);
  assert.deepEqual(Object.keys(t.counts), ["rock", "crystal", "ring", "pad", "cloud", "island", "pillar"]);
  assert.equal(t.def.name, "Sunrise Loop");
  assert.equal(t.curves.length, t.segments);
  assert.equal(t.heights.length, t.segments);
  assert.equal(t.objects.length, Object.values(t.counts).reduce((a, b) => a + b));
  assert.equal(t.maxId, Math.max(...t.objects.map((o) => o[1])));
  for (let i = 1; i < t.objects.length; ++i) assert.ok(t.objects[i][0] >= t.objects[i - 1][0], "segments in order");

  const daily = runJson("track", "2026-12-16");
  assert.equal(daily.def.index, -1);
  assert.equal(daily.def.laps, 2);
  assert.deepEqual(runJson("track", "2026-12-16"), daily);
});

test("race runs the bot to the finish or the time limit", () => {
  const r = runJson("race", "0");
  assert.deepEqual(Object.keys(r),
    ["finished", "place", "laps", "hits", "crystals", "coins", "steps", "boosts", "bumps", "rivals", "events"]);
  assert.deepEqual(Object.keys(r.events), ["go", "boost", "crash", "crystal", "ring", "pad", "bump", "lap", "finish"]);
  assert.equal(r.place, 1);
  assert.ok(Math.abs(r.finished - 58.53) < 0.01, String(r.finished));
  assert.equal(r.laps.length, 3);
  assert.equal(r.laps[2], r.finished);
  assert.equal(r.boosts, r.events.boost);
  assert.equal(r.bumps, r.events.bump);
  assert.equal(r.hits, r.events.crash);
  assert.deepEqual(r.rivals.map((c) => c.id), [0, 1, 2, 3, 4]);

  // Stopped after 10 s of race clock (3 s of countdown before it): not finished, placed among six.
  const cut = runJson("race", "0", "--max-time", "10");
  assert.equal(cut.finished, 0);
  assert.equal(cut.events.finish, 0);
  assert.ok(Math.abs(cut.steps - 13 * 60) <= 2, String(cut.steps));
  assert.ok(cut.place >= 1 && cut.place <= 6);

  // Perks reach the race; the bot's seed matters only below skill 1.
  assert.ok(runJson("race", "0", "--perks", "engine=4,wings=2").finished < r.finished);
  const seeded = (seed) => runJson("race", "3", "--skill", "0.5", "--bot-seed", seed, "--max-time", "30");
  assert.deepEqual(seeded("7"), seeded("7"));
  assert.notDeepEqual(seeded("7"), seeded("8"));

  const solo = runJson("race", "2026-12-16");
  assert.deepEqual(solo.rivals, []);
  assert.equal(solo.place, 1);
  assert.equal(solo.laps.length, 2);
});
