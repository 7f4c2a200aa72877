// The game online as a player meets it, against the game server of the test: a key made on one
// device and typed on another carries gems, looks and season progress; hiding the page sends what
// changed, once; an unknown key and a stopped server change nothing; the daily hello goes once per
// UTC day, only from the game server's own address. The server stops in the last test.
import assert from 'node:assert/strict';
import { gameTest, resolveToLoopback, until } from './harness.mjs';

const GAME_SERVER_HOST = 'games.quolma.com';  // the web build's game server (platform/settings.cmake)
resolveToLoopback(GAME_SERVER_HOST);

const sizes = [{ width: 560, height: 900 }, { width: 360, height: 520 }];
const panel = '#qm-root:not([hidden]) .qm-panel';
const inPanel = (page, name) => page.locator(panel).getByRole('button', { name, exact: true });
const keyText = (page) => page.locator('#qm-keytext').innerText();
const meta = (page) => page.evaluate(() => window.qm.debug());
const toastSays = (page, text) => until(page, (t) => document.querySelector('#qm-toasts')?.textContent.includes(t), text);

// Every synchronisation the page sends, as it sends it: its body and whether it may outlive the page.
async function recordSyncs(page) {
  await page.addInitScript(() => {
    window.__syncs = [];
    const send = window.fetch;
    window.fetch = function (url, init) {
      if (String(url).endsWith('/api/sync'))
        window.__syncs.push({ keepalive: init?.keepalive === true, body: JSON.parse(init.body) });
      return send.apply(this, arguments);
    };
  });
}
const syncs = (page) => page.evaluate(() => window.__syncs);

// The player switches away: the page is hidden, then shown again.
const hide = (page) => page.evaluate(() => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
  delete document.visibilityState;
  document.dispatchEvent(new Event('visibilitychange'));
});

// A device in debug mode on a winter day, with the shop's My key tab open.
async function keyTab(session) {
  await recordSyncs(session.page);
  await session.open('?debug');
  await session.page.evaluate(() => window.qm.setNow('2026-12-16'));
  await session.page.evaluate(() => window.qm.open('shop'));
  await inPanel(session.page, 'My key').click();
}

gameTest('a key made on one device brings its gems, looks and season progress to another', async (s) => {
  const { page } = s;
  await keyTab(s);
  await page.evaluate(() => { window.qm.gems(400); window.qm.points(30); });
  await inPanel(page, 'My key').click();
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/sync'));
  await inPanel(page, 'Get my quolma key').click();
  const key = await keyText(page);
  assert.match(key, /^QUV(-[0-9A-HJKMNP-TV-Z]{5}){4}$/);
  assert.equal((await answered).status(), 200);
  await until(page, () => window.qm.debug().store.synced);
  const [first] = await syncs(page);
  assert.deepEqual([first.body.delta, first.body.id, first.body.join], [400, 1, false]);
  for (const size of sizes) {
    await page.setViewportSize(size);
    await page.waitForTimeout(350);
    await s.shot(`online-key-tab-${size.width}x${size.height}`);
    assert.deepEqual(await s.accessibilityProblems(), [], `accessibility at ${size.width}x${size.height}`);
  }
  await page.setViewportSize(sizes[0]);

  // Nothing changed since that sync: hiding sends nothing. A look bought: one request that may
  // outlive the page.
  await hide(page);
  await inPanel(page, 'Looks').click();
  const buy = page.locator(`${panel} [data-qm-action="buy"]`).first();
  const look = await buy.getAttribute('data-qm-arg');
  await buy.click();
  await toastSays(page, 'is yours!');
  const left = (await meta(page)).store.gems;
  assert.ok(left < 400);
  assert.equal((await syncs(page)).length, 1);
  const sent = page.waitForResponse((r) => r.url().endsWith('/api/sync'));
  await hide(page);
  await sent;
  await until(page, () => window.qm.debug().store.pend === 0);
  await hide(page);
  const hidden = (await syncs(page)).slice(1);
  assert.deepEqual(hidden.map((r) => [r.keepalive, r.body.delta]), [[true, left - 400]]);

  // The other device has 20 gems of its own; the key is typed as a player might copy it.
  const other = await s.device();
  await keyTab(other);
  await other.page.evaluate(() => window.qm.gems(20));
  const field = other.page.locator('#qm-keyin');
  await field.fill(`  ${key.toLowerCase().replaceAll('-', ' ')} `);
  await field.press('Escape');  // stays in the field: the panel does not close
  assert.equal(await other.page.locator(panel).count(), 1);
  await field.press('Enter');
  await toastSays(other.page, 'Checking your key…');
  await toastSays(other.page, 'Welcome back! Your things from that key are here.');
  assert.equal(await keyText(other.page), key);
  const joined = (await meta(other.page)).store;
  assert.equal(joined.gems, left + 20);
  assert.ok(joined.inv.includes(look), `${look} in ${joined.inv}`);
  assert.equal(joined.seasons['winter-2026'].pts, 30);
  const [join] = await syncs(other.page);
  assert.deepEqual([join.body.join, join.body.id, join.body.delta], [true, 1, 20]);

  // Back on the first device, its next start brings the other device's gems.
  const synced = page.waitForResponse((r) => r.url().endsWith('/api/sync'));
  await page.reload();
  await synced;
  await until(page, (gems) => window.qm?.debug()?.store.gems === gems, left + 20);
});

gameTest('the hello goes once per UTC day, only from the game server itself', async (s) => {
  const { page } = s;
  await page.addInitScript(() => Object.defineProperty(Navigator.prototype, 'webdriver', { get: () => false }));
  const hellos = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/hello')) hellos.push(JSON.parse(r.postData())); });
  const settle = () => page.waitForTimeout(500);  // a hello leaves at the end of the start

  await s.open();  // a local test page: silent
  await settle();
  assert.deepEqual(hellos, []);

  await s.open('', GAME_SERVER_HOST);
  await until(page, () => localStorage.getItem('quolma.hello.zephlark'));
  await settle();
  const today = new Date().toISOString().slice(0, 10);
  assert.equal(await page.evaluate(() => localStorage.getItem('quolma.hello.zephlark')), today);
  assert.deepEqual(hellos, [{ g: 'zephlark', p: 'web', n: 1 }]);

  await s.open('', GAME_SERVER_HOST);
  await settle();
  assert.equal(hellos.length, 1, 'the same UTC day: nothing');

  await page.evaluate(() => localStorage.setItem('quolma.hello.zephlark', '2000-01-01'));
  await s.open('', GAME_SERVER_HOST);
  await settle();
  assert.deepEqual(hellos.slice(1), [{ g: 'zephlark', p: 'web', n: 0 }]);
}, { dailyPrompt: true });

gameTest('an unknown key and a stopped server leave the device as it was', async (s) => {
  const { page } = s;
  await keyTab(s);
  const before = (await meta(page)).store;
  const field = page.locator('#qm-keyin');
  const useKey = async (typed, toast) => {
    await field.fill(typed);
    await inPanel(page, 'Use my key').click();
    await toastSays(page, toast);
  };
  // O for zero, spaces, dots and underscores: still a key, just not one the server knows.
  await useKey(' quv-ooooo 22222.33333_44444 ', 'That key was not found. Check it and try again.');
  assert.equal((await syncs(page)).at(-1).body.player, 'qk_00000222223333344444');
  await useKey('QUV-1234', 'That does not look like a quolma key. It starts with QUV-.');
  s.stopServer();
  await useKey('QUV-ABCDE-FGHJK-MNPQR-STVWX', 'No connection right now. Try again in a moment.');

  // The last join may have reached the server unseen: it waits to be sent again as it was, and
  // nothing else changed.
  const after = (await meta(page)).store;
  assert.equal(after.out?.join, 'qk_abcdefghjkmnpqrstvwx');
  delete after.out;
  assert.deepEqual(after, before);
  const stored = await page.evaluate(() => [localStorage.getItem('quolma.player'), localStorage.getItem('quolma.keyon')]);
  assert.deepEqual(stored, [null, null]);
  assert.equal(await page.locator(`${panel} button`, { hasText: 'Get my quolma key' }).count(), 1);
  // The page met the two refusals (the browser logs each), and nothing else.
  const refusals = [/^HTTP 404: \S*\/api\/sync$/, /^request failed: \S*\/api\/sync net::ERR_CONNECTION_REFUSED$/];
  for (const refusal of refusals) assert.ok(s.problems.some((p) => refusal.test(p)), `${refusal} in ${s.problems}`);
  const logged = /^console: Failed to load resource: /;
  for (const problem of s.problems) assert.ok([...refusals, logged].some((p) => p.test(problem)), problem);
}, { allowProblems: true });
