// Nothing the device holds is lost: odd texts cross the store port whole, a record that cannot be
// read is set aside and the settings say so once, two tabs of the game add up what each earned,
// and a carelessly kept player key still reaches its account on the game server of the test.
import assert from 'node:assert/strict';
import { gameTest, until } from './harness.mjs';

const resultsDelayMs = 1300;  // from a race's finish to its results screen

// Texts as the page holds them, and as they come back from the game: an unpaired surrogate is
// U+FFFD and leaves its neighbours alone; everything else is kept as it is.
const oddTexts = [
  ['a lone high surrogate', 'a\uD800b', 'a\uFFFDb'],
  ['a lone high surrogate at the end', 'a\uD800', 'a\uFFFD'],
  ['a lone low surrogate', 'a\uDC00b', 'a\uFFFDb'],
  ['a pair the wrong way round', 'a\uDC00\uD800b', 'a\uFFFD\uFFFDb'],
  ['a byte-order mark', '\uFEFFab', '\uFEFFab'],
  ['line and paragraph separators', 'a\u2028b\u2029c', 'a\u2028b\u2029c'],
  ['NUL', 'a\u0000b\u0000', 'a\u0000b\u0000'],
  ['4-byte characters', '\u{1F3CE} \u{1D11E}\u{10FFFF}', '\u{1F3CE} \u{1D11E}\u{10FFFF}'],
];

gameTest('odd texts cross the store port whole in both directions', async ({ page, open }) => {
  await open('?debug');
  const seen = await page.evaluate((cases) => cases.map(([, text], i) => {
    const key = `zephlark.e2e.odd${i}`;
    localStorage.setItem(key, text);
    const read = window.zl.stored(key);
    window.zl.restore(key);  // read and written back by the game
    return [read, localStorage.getItem(key)];
  }), oddTexts);
  oddTexts.forEach(([what, , expected], i) => assert.deepEqual(seen[i], [expected, expected], what));
});

// The save and the layer's record with a lone surrogate in a text: both stay readable, and a race
// adds to the coins instead of writing defaults over them.
gameTest('a lone surrogate in stored records costs no coins and no gems', async ({ page, open }) => {
  await page.addInitScript(() => {
    localStorage.setItem('zephlark.save.v1', '{"v":1,"coins":777,"note":"x\uD800"}');
    localStorage.setItem('quolma.qm.zephlark', '{"v":1,"gems":120,"inv":["\uDC00"],"note":"\uD800"}');
  });
  await page.clock.install();
  await open('?debug');
  await page.evaluate(() => {
    window.zl.autopilot = true;
    window.zl.start(0);
    window.zl.fastForward(600);
  });
  await page.clock.fastForward(resultsDelayMs);
  await page.waitForSelector('#ui .results', { timeout: 15000 });
  const save = JSON.parse(await page.evaluate(() => localStorage.getItem('zephlark.save.v1')));
  const meta = JSON.parse(await page.evaluate(() => localStorage.getItem('quolma.qm.zephlark')));
  assert.ok(save.coins > 777, `coins ${save.coins}`);
  assert.equal(save.note, 'x\uFFFD');
  assert.equal(meta.gems, 120);
  assert.equal(meta.note, '\uFFFD');
  assert.equal(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.endsWith('.bad')).length), 0);
});

gameTest('an unreadable save is set aside before a fresh one is written, and the settings say so once', async ({ page, open }) => {
  const unreadable = '{"v":1,"coins":777,';
  await page.addInitScript((text) => localStorage.setItem('zephlark.save.v1', text), unreadable);
  await open('?debug');
  assert.equal(await page.evaluate(() => localStorage.getItem('zephlark.save.v1.bad')), unreadable);
  const line = page.locator('#ui .set-aside');
  assert.equal(await line.count(), 0, 'the menu says nothing of it');
  await page.click('#ui [data-action="settings"]');
  assert.match(await line.innerText(), /couldn't be read/);
  assert.deepEqual(await page.evaluate(() => window.zl.save.coins), 0);
  await page.click('#ui [data-action="menu"]');
  await page.click('#ui [data-action="settings"]');
  await page.waitForSelector('#ui [data-action="reset"]');
  assert.equal(await line.count(), 0, 'said once');

  await page.click('#ui [data-action="menu"]');
  await page.click('#ui [data-action="play"][data-arg="0"]');
  await until(page, () => window.zl.race);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('zephlark.save.v1'))).races, 1);
  assert.equal(await page.evaluate(() => localStorage.getItem('zephlark.save.v1.bad')), unreadable);
});

// Both tabs of one browser share its storage; each races and earns gems on its own. A change
// reaches the other tab through the browser's storage a moment later, as it would for a player
// going from one tab to the other.
gameTest('two tabs of one game each earn coins and gems, and both amounts are kept', async ({ page, context, open, url }) => {
  await open('?debug');
  const other = await context.newPage();
  await other.goto(url('?debug'));
  await other.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
  const save = (tab) => tab.evaluate(() => window.zl.save);
  const gems = (tab) => tab.evaluate(() => window.qm.debug().store.gems);

  // Each tab learns of the other's changes from the storage event, without doing anything.
  await page.evaluate(() => window.qm.give(30));
  await until(other, () => window.qm.debug().store.gems === 30);
  await other.evaluate(() => window.qm.give(12));
  await until(page, () => window.qm.debug().store.gems === 42);

  // Both races start before either ends: each finish builds on the other's.
  const start = (tab) => tab.evaluate(() => { window.zl.autopilot = true; window.zl.start(0); });
  await start(page);
  await until(other, () => window.zl.save.races === 1);
  await start(other);
  await until(page, () => window.zl.save.races === 2);
  const finish = async (tab) => {
    await tab.evaluate(() => window.zl.fastForward(600));
    await tab.waitForSelector('#ui .results', { timeout: 15000 });
    return Number((await tab.locator('#ui .result-coins').innerText()).replace(/\D/g, ''));
  };
  const first = await finish(page);
  await until(other, (coins) => window.zl.save.coins === coins, first);
  const second = await finish(other);
  await until(page, (coins) => window.zl.save.coins === coins, first + second);

  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('zephlark.save.v1')));
  assert.deepEqual([stored.coins, stored.races], [first + second, 2]);
  assert.deepEqual(await save(page), await save(other));
  assert.deepEqual([await gems(page), await gems(other)], [42, 42]);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('quolma.qm.zephlark'))).gems, 42);
  await other.close();
});

// A key kept with white space, a byte-order mark or in capitals still names its account: the
// device's 500 gems stay after a start and a sync. A key beyond repair is replaced, and the new
// key's account gets the device's whole balance.
gameTest('a damaged stored key keeps its 500 gems through a start and a sync', async ({ page, open }) => {
  await open('?debug');
  await page.evaluate(() => {
    window.qm.gems(500);
    localStorage.setItem('quolma.keyon', '1');
  });
  const syncAfterStart = async () => {
    // The start's own sync: not one the page being left still had on its way.
    let reloaded = false;
    page.once('framenavigated', () => { reloaded = true; });
    const answer = page.waitForResponse((r) => reloaded && r.url().endsWith('/api/sync'));
    await page.reload();
    const response = await answer;
    assert.equal(response.status(), 200);
    const sent = JSON.parse(response.request().postData());
    await until(page, (id) => window.qm?.debug()?.store.seq === id, sent.id);  // merged
    return { sent, answer: await response.json() };
  };
  const first = await syncAfterStart();
  assert.equal(first.sent.delta, 500);
  const key = first.sent.player;

  const damaged = { 'a trailing newline': `${key}\n`, 'a leading space': ` ${key}`, 'a BOM': `\uFEFF${key}`,
                    'capitals': key.toUpperCase(), 'all of them': `\uFEFF ${key.toUpperCase()}\r\n` };
  for (const [what, text] of Object.entries(damaged)) {
    await page.evaluate((t) => localStorage.setItem('quolma.player', t), text);
    const { sent, answer } = await syncAfterStart();
    assert.deepEqual([sent.player, sent.delta, answer.gems], [key, 0, 500], what);
    assert.equal((await page.evaluate(() => window.qm.debug())).store.gems, 500, what);
    assert.equal(await page.evaluate(() => localStorage.getItem('quolma.player')), key, what);
  }

  await page.evaluate(() => localStorage.setItem('quolma.player', 'qk_0000o111112222233333'));
  const { sent, answer } = await syncAfterStart();
  assert.notEqual(sent.player, key);
  assert.deepEqual([sent.delta, answer.gems], [500, 500]);
  assert.equal((await page.evaluate(() => window.qm.debug())).store.gems, 500);
});
