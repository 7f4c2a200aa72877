// Every stored key in every bad form: the game boots to its menu, plays a race to its results,
// reports no error, rewrites nothing at boot and keeps what the readable keys held. Then stores
// that throw on reads, on writes, or are full; and markup in stored texts and in a
// synchronisation's answer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { gameTest, until } from './harness.mjs';

// The stored keys: a readable value that is not the default, and what must still hold of it after
// other keys were bad and a race ran to its results (unless given: the same text, byte for byte).
// Keys that work together stand apart in this list (the save, the layer's record and the ghost;
// the player key, the device and the key switch): they go bad in different starts, so each is read
// and checked while the others are bad.
// The race side's UTC day: the one the file started on, or a later one should it run past midnight.
const utcDay = () => new Date().toISOString().slice(0, 10);
const startDay = utcDay();
const isToday = (day) => day === startDay || day === utcDay();
const keys = {
  'zephlark.save.v1': ['{"v":1,"place":{"0":1},"time":{"0":61.5},"coins":777,"spent":0,"perks":{},' +
    '"daily":{"day":"","best":0,"plays":0},"races":3,"wins":1,"crystals":40,"settings":{"sound":false,"music":false}}',
  (save) => save.coins >= 777 && save.races === 4 && save.wins === 1 && save.crystals >= 40 && save.place['0'] === 1 &&
    save.time['0'] === 61.5 && isToday(save.daily.day) && save.settings.sound === false && save.settings.music === false],
  'quolma.qm.zephlark': ['{"v":1,"gems":120,"inv":["aurora-ship"],"eq":{},"fx":"auto",' +
    '"daily":{"last":"","step":0,"total":0},"seasons":{},"pend":0,"synced":false,"seq":0}',
  (meta) => meta.gems >= 120 && meta.inv.includes('aurora-ship')],
  // Of another track: read by the daily sprint, never shown; today's first sprint takes its place.
  'zephlark.ghost.v1': ['{"v":1,"day":"2026-12-16","seed":1,"laps":2,"perks":{"engine":0,"wings":0,"booster":0,' +
    '"hull":0},"time":42.5,"steer":"A","boost":[]}', (ghost) => ghost.v === 2 && isToday(ghost.day)],
  'quolma.player': ['qk_0123456789abcdefghjk'],
  'quolma.device': ['abcdefgh1234'],
  'quolma.keyon': ['0'],
  'quolma.hello.zephlark': ['2026-12-16'],
  'quolma.update.tried.zephlark': ['0.2.4'],
  'quolma.seasons': ['{"v":1,"updated":"2000-01-01","seasons":[]}'],  // older than the built-in one
  'zephlark.run.v1': ['{"v":1,"track":99}', (run) => run === null],  // a run of no track; every race start drops it
  // Runs waiting for the daily board: today's best joins them and leaves once the server took it.
  'zephlark.daily.unsent.v1': ['{"v":1,"runs":[]}', (list) => list === null || list.runs.every((run) => isToday(run.day))],
};
// Keys go bad a group at a time, one start per group and form: every GROUPS-th key of the list.
const GROUPS = 3;
const groups = Array.from({ length: GROUPS }, (_, g) => Object.keys(keys).filter((_, i) => i % GROUPS === g));

const deep = (n) => '{"v":1,"coins":5,"gems":5,"deep":' + '['.repeat(n) + ']'.repeat(n) + '}';
const forms = {
  missing: null,
  empty: '',
  'not JSON': '{"v":1,',
  null: 'null',
  'a list': '[1,2,3]',
  'a number': '42',
  'wrong v': '{"v":2,"coins":5,"gems":5,"track":0}',
  'mistyped members': '{"v":"1","coins":"5","place":[1],"gems":{},"inv":"a","seasons":[3],"track":"0","p":[]}',
  'numbers out of range': '{"v":1,"coins":2147483647,"spent":-1,"races":1e308,"time":{"0":1e300},' +
    '"gems":-1e300,"pend":1e999,"seq":-1e999,"track":1e300,"t":-1e999}',
  // 2 MiB as stored, made in the page; four of them fit the origin's quota.
  'megabytes of text': { repeat: 'x', times: 1 << 20 },
  'nested 14000 deep': deep(14000),
};

// Pages playing starts side by side: much of a start is waiting for the page to load.
const LANES = 3;
const resultsDelayMs = 1300;  // from a race's finish to its results screen

const stored = (page) => page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));

// Whether a key's text after the race keeps what its readable value held.
function kept(key, text) {
  const [value, holds] = keys[key];
  if (!holds) return text === value;
  try {
    return holds(text === null ? null : JSON.parse(text));
  } catch {
    return false;
  }
}

// Stores the values (null: removed) from a page of the game's origin that is not the game, so no
// running game writes over them, then opens the game, races today's daily sprint (the race that
// reads the most keys) to its results on the autopilot and answers the faults seen on the way.
async function raceOver({ page, url, problems }, values) {
  const seen = problems.length;
  await page.goto(url('favicon.svg'));
  await page.evaluate((values) => {
    localStorage.clear();
    localStorage.setItem('quolma.e2e.debug', '1');
    for (const [k, v] of Object.entries(values))
      if (v !== null) localStorage.setItem(k, typeof v === 'string' ? v : v.repeat.repeat(v.times));
  }, values);
  const before = await stored(page);
  const faults = [];
  try {
    await page.goto(url('?debug'));
    await page.waitForSelector('#ui:not([hidden]) .menu', { timeout: 15000 });
    const booted = await stored(page);
    for (const key of Object.keys(before)) if (booted[key] !== before[key]) faults.push(`${key} rewritten at boot`);
    await page.evaluate(() => {
      window.zl.autopilot = true;
      window.zl.startDaily();
      window.zl.fastForward(600);  // the autopilot finishes in about a minute of race time
    });
    await page.clock.fastForward(resultsDelayMs);  // past the pause before the results, undrawn
    await page.waitForSelector('#ui .results', { timeout: 15000 });
  } catch (error) {
    faults.push(error.message.split('\n')[0]);
  }
  const after = await stored(page).catch(() => ({}));
  faults.push(...problems.splice(seen));
  return { faults, after };
}

gameTest('every stored key in every bad form: the game boots, races to the results and keeps the others', async (s) => {
  const lanes = [s, ...await Promise.all(Array.from({ length: LANES - 1 }, () => s.device()))];
  const starts = Object.keys(forms).flatMap((form) => groups.map((group) => ({ form, group })));
  const good = Object.fromEntries(Object.entries(keys).map(([key, [value]]) => [key, value]));
  const failures = [];
  const table = Object.fromEntries(Object.keys(keys).map((key) => [key, Object.fromEntries(Object.keys(forms).map((form) => [form, '']))]));
  await Promise.all(lanes.map(async (lane) => {
    await lane.page.clock.install();  // time runs as usual until a test jumps it forward
    // Every start of a lane begins at the same moment, so its autopilot drives the same run; the
    // board takes one set of inputs once a day (409 for the next device that sends it), and is not
    // what this test is about.
    await lane.page.route('**/api/daily', (route) => route.fulfill({ contentType: 'application/json', body: '{"best":true}' }));
    await lane.page.goto(lane.url('favicon.svg'));  // the browser's first look for an icon (404)
    await lane.page.waitForLoadState('networkidle');
    // On a busy machine the icon's 404 may come after the network has gone quiet: wait for it
    // (a few seconds at most), so that it is not taken for one of the first start's.
    for (let i = 0; i < 50 && !lane.problems.some((p) => / 404 /.test(p)); ++i) await lane.page.waitForTimeout(100);
    lane.problems.length = 0;
    for (let next = starts.shift(); next; next = starts.shift()) {
      const { form, group } = next;
      const bad = Object.fromEntries(group.map((key) => [key, forms[form]]));
      const { faults, after } = await raceOver(lane, { ...good, ...bad });
      for (const key of Object.keys(keys))
        if (!group.includes(key) && !kept(key, after[key] ?? null)) faults.push(`${key} lost: ${after[key]}`);
      for (const key of group) table[key][form] = faults.length ? 'FAILED' : 'ok';
      if (faults.length) failures.push({ form, group, faults });
    }
  }));
  const tried = Object.keys(keys).length * Object.keys(forms).length;
  const handled = Object.values(table).flatMap(Object.values).filter((cell) => cell === 'ok').length;
  console.log(`stored-key matrix (key x form): ${tried} tried, ${handled} handled, in ${Object.keys(forms).length * GROUPS} starts`);
  console.table(table);
  assert.deepEqual(failures, []);
}, { timeout: 300000, width: 360, height: 520 });  // the smallest window: the least to draw

// A store whose reads throw, whose writes throw, or that is full: the game boots and plays a race
// to its results, and a refused write is told once.
const brokenStores = {
  'reads throw': () => { Storage.prototype.getItem = () => { throw new DOMException('no', 'SecurityError'); }; },
  'writes throw': () => { Storage.prototype.setItem = () => { throw new DOMException('no', 'SecurityError'); }; },
  'full': () => {
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  },
};
for (const [name, breakStore] of Object.entries(brokenStores)) {
  gameTest(`a store whose ${name}: a race runs to its results and a refused write is told once`, async ({ page, open }) => {
    await page.clock.install();
    await page.addInitScript(breakStore);
    await page.addInitScript(() => {  // every toast as it appears: they fade
      window.toastsSeen = [];
      new MutationObserver((changes) => changes.forEach((change) => {
        if (change.target.id === 'toasts') change.addedNodes.forEach((node) => window.toastsSeen.push(node.textContent));
      })).observe(document, { childList: true, subtree: true });
    });
    await open('?debug');
    await page.click('#ui [data-action="play"][data-arg="0"]');
    await page.evaluate(() => {
      window.zl.autopilot = true;
      window.zl.fastForward(4);  // past the countdown
      window.zl.storeRun();
      window.zl.fastForward(600);
    });
    await page.clock.fastForward(resultsDelayMs);
    await page.waitForSelector('#ui .results', { timeout: 15000 });
    const seen = await page.evaluate(() => window.toastsSeen.filter((text) => text.includes("Progress can't be saved")));
    assert.equal(seen.length, name === 'reads throw' ? 0 : 1, seen.join(' | '));
    console.log(`a store whose ${name}: handled`);
  });
}

// Texts from a stored seasons document reach the menu, the panel and the catalogue's names: markup
// in them is shown as written and makes no element.
gameTest('markup in a stored seasons document is shown as text', async ({ page, open }) => {
  const doc = JSON.parse(fs.readFileSync(new URL('../crossbuild/seasons.json', import.meta.url)));
  doc.updated = '2099-01-01';
  for (const season of doc.seasons) season.name = `<img src=x onerror="window.pwned=1">${season.name}\u0007`;
  await page.addInitScript((text) => localStorage.setItem('quolma.seasons', text), JSON.stringify(doc));
  await open('?debug');
  await page.evaluate(() => window.qm.open('shop'));
  await until(page, () => document.body.textContent.includes('<img src=x onerror="window.pwned=1">'));
  assert.equal(await page.evaluate(() => document.querySelectorAll('img[src="x"]').length), 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});

// A synchronisation's answer is outside data too: markup in its item ids, season keys and daily
// record makes no element in any view, and items the catalogue does not know are not taken.
gameTest('markup in a synchronisation answer makes no element; unknown items are not taken', async ({ page, open }) => {
  const markup = '<img src=x onerror="window.pwned=1">';
  const answer = { gems: 50, inv: [markup, `aurora-ship${markup}`, 'aurora-ship'],
                   seasons: { [markup]: { pts: 5, free: [0] }, 'winter-2026': { pts: 7, free: [markup] } },
                   daily: { last: markup, step: 1, total: 1 } };
  await page.route('**/api/sync', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(answer) }));
  await page.addInitScript(() => {
    localStorage.setItem('quolma.player', 'qk_0123456789abcdefghjk');
    localStorage.setItem('quolma.keyon', '1');
  });
  await open('?debug');
  await page.evaluate(() => window.qm.setNow('2026-12-16'));
  await until(page, () => window.qm.debug().store.synced);
  assert.deepEqual((await page.evaluate(() => window.qm.debug())).store.inv, ['aurora-ship']);
  for (const view of ['season', 'daily', 'shop']) {
    await page.evaluate((name) => window.qm.open(name), view);
    await page.waitForSelector('#qm-root:not([hidden]) .qm-panel');
    assert.equal(await page.evaluate(() => document.querySelectorAll('img[src="x"]').length), 0, view);
  }
  await page.getByRole('button', { name: 'My key', exact: true }).click();
  assert.equal(await page.evaluate(() => document.querySelectorAll('img[src="x"]').length), 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});
