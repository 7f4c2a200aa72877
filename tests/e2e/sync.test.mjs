// The sync through a network that loses answers and with a stored record the server would refuse,
// as a player meets them against the game server of the test: a sync whose answer was lost goes
// again unchanged after a reload and its gems are counted once; a record with a bad member is
// repaired before it is sent, and what is good in it reaches the account.
import assert from 'node:assert/strict';
import { gameTest, until } from './harness.mjs';

const panel = '#qm-root:not([hidden]) .qm-panel';
const inPanel = (page, name) => page.locator(panel).getByRole('button', { name, exact: true });
const record = (page) => page.evaluate(() => window.qm.debug().store);
const isSync = (request) => request.url().endsWith('/api/sync');

// Every sync request the page sends, as its body text, across reloads.
function recordSyncs(page) {
  const sent = [];
  page.on('request', (request) => { if (isSync(request)) sent.push(request.postData()); });
  return sent;
}

async function openKeyTab({ page, open }) {
  await open('?debug');
  await page.evaluate(() => window.qm.open('shop'));
  await inPanel(page, 'My key').click();
}

// A device of no gems of its own types the key: it then holds what the account holds.
async function joinOnFreshDevice(s, key) {
  const other = await s.device();
  await openKeyTab(other);
  await other.page.locator('#qm-keyin').fill(key);
  await inPanel(other.page, 'Use my key').click();
  await until(other.page, () => document.querySelector('#qm-toasts')?.textContent.includes('Welcome back!'));
  return record(other.page);
}

gameTest('a sync whose answer was lost goes again unchanged after a reload, and its gems count once', async (s) => {
  const { page } = s;
  const sent = recordSyncs(page);
  await openKeyTab(s);
  await page.evaluate(() => window.qm.give(400));

  // The key's first sync reaches the server, which applies it; its answer is lost on the way back.
  const lost = [];
  await page.route('**/api/sync', async (route) => {
    await route.fetch();
    lost.push(route.request().postData());
    await route.abort('connectionreset');
  });
  const failed = page.waitForEvent('requestfailed', isSync);
  await inPanel(page, 'Get my quolma key').click();
  const key = await page.locator('#qm-keytext').innerText();
  await failed;
  await page.unroute('**/api/sync');
  assert.equal(lost.length, 1);
  await page.evaluate(() => window.qm.give(7));  // earned meanwhile: waits for the next sync

  // The next start sends the lost sync as it was; the server answers it from the account.
  const repeated = page.waitForResponse((r) => isSync(r.request()) && r.request().postData() === lost[0]);
  await page.reload();
  const answer = await repeated;
  assert.equal(answer.status(), 200);
  assert.equal((await answer.json()).gems, 400);
  await until(page, () => window.qm?.debug()?.store.seq === 1);
  await page.reload();  // and this start sends the 7
  await until(page, () => window.qm?.debug()?.store.seq === 2);

  const bodies = sent.map((text) => JSON.parse(text));
  assert.deepEqual([...new Set(bodies.map((b) => b.id))], [1, 2], 'ids in order');
  assert.ok(sent.filter((text, i) => bodies[i].id === 1).every((text) => text === lost[0]), 'id 1 sent unchanged');
  assert.deepEqual([...new Set(bodies.map((b) => `${b.id}:${b.delta}`))], ['1:400', '2:7']);
  const mine = await record(page);
  assert.deepEqual([mine.gems, mine.pend, mine.out], [407, 0, undefined]);
  assert.equal((await joinOnFreshDevice(s, key)).gems, 407);

  // The lost answer is the one failure the page met (the browser logs it too).
  for (const problem of s.problems)
    assert.match(problem, /^(request failed: \S*\/api\/sync net::ERR_CONNECTION_RESET|console: Failed to load resource: .*)$/);
}, { allowProblems: true });

gameTest('a stored record with members the server refuses is repaired before its sync, and the rest arrives', async (s) => {
  const { page } = s;
  await page.addInitScript(() => {
    localStorage.setItem('quolma.keyon', '1');
    localStorage.setItem('quolma.qm.zephlark', JSON.stringify({
      v: 1, gems: 60, pend: 60, inv: ['fx-supporter', 'neon_trail'],
      seasons: { 'winter-2026': { pts: 30 }, 'Winter-2026': { pts: 90 } },
    }));
  });
  const answered = page.waitForResponse((r) => isSync(r.request()));
  await s.open('?debug');
  const answer = await answered;
  assert.equal(answer.status(), 200);
  const sent = JSON.parse(answer.request().postData());
  assert.deepEqual([sent.delta, sent.inv, Object.keys(sent.seasons)], [60, ['fx-supporter'], ['winter-2026']]);
  await until(page, () => window.qm.debug().store.seq === 1);
  const kept = await record(page);
  assert.deepEqual([kept.inv, Object.keys(kept.seasons), kept.out], [['fx-supporter'], ['winter-2026'], undefined]);

  const joined = await joinOnFreshDevice(s, `QUV-${sent.player.slice(3)}`);
  assert.equal(joined.gems, 60);
  assert.deepEqual(joined.inv, ['fx-supporter']);
  assert.equal(joined.seasons['winter-2026'].pts, 30);
  assert.ok(!('Winter-2026' in joined.seasons));
});
