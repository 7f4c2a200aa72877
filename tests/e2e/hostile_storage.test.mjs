// Every stored key through its bad forms: the game boots to its menu, starts a daily sprint, reports no
// error and rewrites nothing at boot; one bad key at a time, it keeps what the others hold. Then
// stores that throw on reads, on writes, or are full, and markup in stored texts.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { gameTest, until } from './harness.mjs';

const good = {
  'zephlark.save.v1': '{"v":1,"place":{"0":1},"time":{"0":61.5},"coins":777,"spent":0,"perks":{},' +
    '"daily":{"day":"","best":0,"plays":0},"races":3,"wins":1,"crystals":40,"settings":{"sound":false,"music":false}}',
  'zephlark.run.v1': '{"v":1,"track":99}',  // a run of no track: present, never continued
  'zephlark.ghost.v1': '{"v":1,"day":"2026-12-16","seed":1,"laps":2,"perks":{"engine":0,"wings":0,"booster":0,' +
    '"hull":0},"time":42.5,"steer":"A","boost":[]}',  // of another track: read by the daily sprint, never shown
  'quolma.qm.zephlark': '{"v":1,"gems":120,"inv":["aurora-ship"],"eq":{},"fx":"auto",' +
    '"daily":{"last":"","step":0,"total":0},"seasons":{},"pend":0,"synced":false,"seq":0}',
  'quolma.seasons': '{"v":1,"updated":"2000-01-01","seasons":[]}',  // older than the built-in one
  'quolma.player': 'qk_0123456789abcdefghjk',
  'quolma.device': 'abcdefgh1234',
  'quolma.keyon': '0',
  'quolma.hello.zephlark': '2026-12-16',
  'quolma.update.tried.zephlark': '0.2.4',
};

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
  'a long text': 'x'.repeat(400000),  // nine of them fit the origin's quota; one of a few MB follows
  'nested 14000 deep': deep(14000),
};

const stored = (page) => page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));

// Stores the values (null: removed) from a page of the game's origin that is not the game, so no
// running game writes over them, then opens the game; answers the faults seen on the way to a race.
async function bootOver(session, values) {
  const { page, url, problems } = session;
  const seen = problems.length;
  await page.goto(url('favicon.svg'));
  await page.evaluate((values) => {
    localStorage.clear();
    localStorage.setItem('quolma.e2e.debug', '1');
    for (const [k, v] of Object.entries(values)) if (v !== null) localStorage.setItem(k, v);
  }, values);
  await page.goto(url('?debug'));
  await page.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
  const faults = [];
  const after = await stored(page);
  for (const [k, v] of Object.entries(values)) if (v !== null && after[k] !== v) faults.push(`${k} rewritten`);
  const coins = await page.evaluate(() => window.zl.save.coins);
  await page.evaluate(() => window.zl.startDaily());  // the race that reads the most keys: the ghost too
  await until(page, () => window.zl.race && window.zl.race.t > 0.1, undefined, 15000).catch(() => faults.push('no race'));
  faults.push(...problems.splice(seen));
  return { faults, coins };
}

gameTest('every stored key in every bad form: the game boots, races and rewrites nothing', async (session) => {
  await session.page.goto(session.url('favicon.svg'));  // the browser's first look for an icon (404)
  await session.page.waitForLoadState('networkidle');
  session.problems.length = 0;
  const table = [];
  // Every key in the same bad form at once: 110 pairs in 11 starts.
  for (const [form, value] of Object.entries(forms)) {
    const { faults } = await bootOver(session, Object.fromEntries(Object.keys(good).map((key) => [key, value])));
    table.push({ form, key: 'every key', faults: faults.join('; ') });
  }
  // One key at a time in the form that once stopped the game: the others are read and kept.
  for (const key of Object.keys(good)) {
    const { faults, coins } = await bootOver(session, { ...good, [key]: forms['nested 14000 deep'] });
    if (key !== 'zephlark.save.v1' && coins !== 777) faults.push('the coins were lost');
    table.push({ form: 'nested 14000 deep', key, faults: faults.join('; ') });
  }
  const { faults } = await bootOver(session, { ...good, 'zephlark.save.v1': 'x'.repeat(3 << 20) });
  table.push({ form: 'a few MB of text', key: 'zephlark.save.v1', faults: faults.join('; ') });
  const failed = table.filter((row) => row.faults);
  console.log(`stored-key matrix: ${table.length} starts, ${table.length - failed.length} handled`);
  assert.deepEqual(failed, []);
}, { timeout: 300000 });

// A store whose reads throw, whose writes throw, or that is full: the game boots, races, and a
// refused write is told once.
const brokenStores = {
  'reads throw': () => { Storage.prototype.getItem = () => { throw new DOMException('no', 'SecurityError'); }; },
  'writes throw': () => { Storage.prototype.setItem = () => { throw new DOMException('no', 'SecurityError'); }; },
  'full': () => {
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
  },
};
for (const [name, breakStore] of Object.entries(brokenStores)) {
  gameTest(`a store whose ${name}: the race runs and a refused write is told once`, async ({ page, open }) => {
    await page.addInitScript(breakStore);
    await page.addInitScript(() => {  // every toast as it appears: they fade
      window.toastsSeen = [];
      new MutationObserver((changes) => changes.forEach((change) => {
        if (change.target.id === 'toasts') change.addedNodes.forEach((node) => window.toastsSeen.push(node.textContent));
      })).observe(document, { childList: true, subtree: true });
    });
    await open('?debug');
    await page.click('#ui [data-action="play"][data-arg="0"]');
    await until(page, () => window.zl.race && window.zl.race.t > 0.5);
    await page.evaluate(() => window.zl.storeRun());
    const seen = await page.evaluate(() => window.toastsSeen.filter((text) => text.includes("Progress can't be saved")));
    assert.equal(seen.length, name === 'reads throw' ? 0 : 1, seen.join(' | '));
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
