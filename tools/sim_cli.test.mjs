// zephlark-sim from the outside: its answers to bad arguments, its options, and the shape of
// what it prints. Usage: node sim_cli.test.mjs path/to/zephlark-sim (or the Node build's .js)
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import test from "node:test";

const sim = process.argv[2];
if (!sim) {
  console.error("usage: node sim_cli.test.mjs path/to/zephlark-sim");
  process.exit(2);
}

const [command, prefix] = sim.endsWith(".js") ? [process.execPath, [sim]] : [sim, []];

// Local dates follow TZ: a zone with daylight saving, whatever the machine's own zone is.
const env = { ...process.env, TZ: "Europe/Berlin" };

function run(...args) {
  const r = spawnSync(command, [...prefix, ...args], { encoding: "utf8", maxBuffer: 64 << 20, env });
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
    [["race", "0", "--hands", "feet"], /--hands must be bot, keys or shaky/],
    [["record", "0", "--max-time", "10"], /not over within --max-time/],
    [["record", "--hands", "keys"], /record needs a track/],
    [["record", "0", "12"], /no such track '12'/],
    [["replay"], /replay needs a file/],
    [["replay", "/nonexistent/records"], /cannot read/],
    [["season"], /season needs an instant/],
    [["season", "soon"], /no such instant 'soon'/],
    [["season", "1e17"], /no such instant/],
    [["season", "0", "--doc"], /--doc needs a value/],
    [["season", "0", "--docs", "a.json"], /unknown option '--docs'/],
    [["season", "0", "--doc", "a.json", "b"], /unexpected argument 'b'/],
    [["catalogue", "a.json"], /unknown option 'a.json'/],
    [["validate"], /validate needs a file/],
    [["validate", "a.json", "b.json"], /one file/],
    [["key"], /key needs a text/],
    [["key", "QUV", "7H2KQ"], /one text/],
    [["version", "1.0"], /two versions/],
    [["time"], /needs a number of seconds/],
    [["time", "fast"], /up to 1e9/],
    [["time", "2e9"], /up to 1e9/],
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

test("record prints a run that replay drives again to its time; an edited one is not exact", () => {
  const dir = mkdtempSync(join(tmpdir(), "zl-replay-"));
  try {
    const recorded = run("record", "2026-12-16", "--hands", "keys", "--perks", "engine=2");
    assert.equal(recorded.status, 0, recorded.err);
    const record = JSON.parse(recorded.out);
    assert.equal(record.day, "2026-12-16");
    assert.deepEqual(record.perks, { engine: 2, wings: 0, booster: 0, hull: 0 });
    const slower = { ...record, time: record.time + 1 / 60 };
    const file = join(dir, "records");
    writeFileSync(file, [JSON.stringify(record), JSON.stringify(slower)].join("\n"));
    const replayed = run("replay", file);
    assert.equal(replayed.status, 1, "one record is not exact");
    const [same, edited] = replayed.out.trim().split("\n").map((line) => JSON.parse(line));
    assert.deepEqual(Object.keys(same), ["exact", "claimed", "finished", "ticks", "state"]);
    assert.equal(same.exact, true);
    assert.equal(same.finished, record.time);
    assert.equal(same.state.state, "done");
    assert.equal(edited.exact, false);
    assert.equal(edited.finished, record.time);

    writeFileSync(file, JSON.stringify(record) + "\nnot a record\n");
    const bad = run("replay", file);
    assert.equal(bad.status, 2);
    assert.deepEqual(JSON.parse(bad.out.trim().split("\n")[1]), { error: "not a stored record" });
    writeFileSync(file, "");
    assert.match(run("replay", file).err, /holds no record/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// A seasons document in a file of its own: the built-in one with changes.
function documentFile(dir, name, change) {
  const doc = {
    v: 1,
    updated: "2027-01-01",
    seasons: [
      { id: "winter", name: "Winter", kind: "base", from: "12-01", to: "02-28", motif: "snowflake",
        palette: { base: "#5B8FD6", deep: "#1c2f5c", light: "#e8f4ff", accent: "#9fd8ff" } },
      { id: "thaw", name: "Thaw", kind: "event", from: "03-26", to: "03-30", motif: "blossom",
        palette: { base: "#f28cb3", deep: "#5a2a48", light: "#fff0f6", accent: "#8fd694", glow: "#ffe3ef" } },
    ],
  };
  change?.(doc);
  const file = join(dir, name);
  writeFileSync(file, typeof doc === "string" ? doc : JSON.stringify(doc));
  return file;
}

test("season prints the local day, today's season, the next event and the track", () => {
  const keys = (o) => Object.keys(o);
  // 2027-10-31 00:30 in Berlin, the night the clocks go back (22:30 UTC the day before).
  const halloween = runJson("season", String(Date.UTC(2027, 9, 30, 22, 30)));
  assert.deepEqual(keys(halloween), ["dayKey", "current", "next", "track"]);
  assert.equal(halloween.dayKey, "2027-10-31");
  assert.deepEqual(halloween.current, { id: "halloween", name: "Halloween", kind: "event", key: "halloween-2027",
    start: "2027-10-20", end: "2027-11-02", days: 14, daysLeft: 3 });
  assert.deepEqual(halloween.next, { id: "newyear", inDays: 60 });
  assert.deepEqual(halloween.track.map((t) => t.pts), [3, 8, 14, 22, 31, 42, 54, 68, 84, 103]);
  assert.deepEqual(halloween.track[1], { pts: 8, free: { coins: 200 }, premium: { item: "halloween-ship-deluxe" } });
  assert.deepEqual(halloween.track[0], { pts: 3, free: { gems: 20 }, premium: null });

  // The leap day is in no season: no track.
  const leap = runJson("season", String(Date.UTC(2032, 1, 29, 12)));
  assert.equal(leap.current, null);
  assert.deepEqual(leap.track, []);

  const dir = mkdtempSync(join(tmpdir(), "zl-season-"));
  try {
    // 2028-03-25 23:30 in Berlin: the next day is an hour short, and the event starting on it is tomorrow's.
    const eve = String(Date.UTC(2028, 2, 25, 22, 30));
    const withThaw = runJson("season", eve, "--doc", documentFile(dir, "thaw.json"));
    assert.equal(withThaw.current, null);
    assert.deepEqual(withThaw.next, { id: "thaw", inDays: 1 });
    const invalid = documentFile(dir, "invalid.json", (d) => { d.seasons[1].id = "Thaw"; });
    assert.deepEqual(runJson("season", eve, "--doc", invalid), runJson("season", eve));
    assert.deepEqual(runJson("season", eve, "--doc", join(dir, "missing.json")), runJson("season", eve));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("catalogue lists every item with nulls for what it lacks", () => {
  const { items } = runJson("catalogue");
  assert.equal(items.length, 83);
  assert.deepEqual(Object.keys(items[0]), ["id", "slot", "name", "palette", "motif", "style", "season", "gems", "note"]);
  assert.deepEqual(items.at(-1), { id: "fx-supporter", slot: "fx", name: "Supporter sparkle",
    palette: { base: "#e0a225", deep: "#3a2606", light: "#fff4d6", accent: "#ffe48a", glow: "#fff1b8" },
    motif: "star", style: "supporter", season: null, gems: null, note: null });

  const dir = mkdtempSync(join(tmpdir(), "zl-catalogue-"));
  try {
    const own = runJson("catalogue", "--doc", documentFile(dir, "doc.json")).items;
    assert.equal(own.length, 2 * 8 + 11);
    // Colours as the document writes them; a colour it leaves out is null.
    assert.deepEqual(own[0].palette, { base: "#5B8FD6", deep: "#1c2f5c", light: "#e8f4ff", accent: "#9fd8ff", glow: null });
    assert.equal(own[1].palette.base, "#1c2f5c");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("validate, key, version and time", () => {
  const dir = mkdtempSync(join(tmpdir(), "zl-validate-"));
  try {
    assert.deepEqual(runJson("validate", documentFile(dir, "good.json")), { valid: true });
    assert.deepEqual(runJson("validate", documentFile(dir, "v2.json", (d) => { d.v = 2; })), { valid: false });
    const broken = join(dir, "broken.json");
    writeFileSync(broken, '{"v":1,');
    assert.deepEqual(runJson("validate", broken), { valid: false });
    assert.deepEqual(runJson("validate", join(dir, "missing.json")), { valid: false });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(runJson("key", " quv-7h2kq 9xm4v.bzoc8_pd6tr "),
    { key: "qk_7h2kq9xm4vbz0c8pd6tr", display: "QUV-7H2KQ-9XM4V-BZ0C8-PD6TR" });
  assert.deepEqual(runJson("key", "QUV-7H2KQ"), { key: null, display: null });
  assert.deepEqual(runJson("version", "0.2.10", "0.2.9"), { newer: true });
  assert.deepEqual(runJson("version", "0.2.9", "0.2.10"), { newer: false });
  assert.deepEqual(runJson("time", "83.456"), { text: "1:23.46" });
  assert.deepEqual(runJson("time", "-4"), { text: "0:00.00" });
});
