// Delivery: the first visit comes compressed, and once the offline cache is installed the game
// starts and races with the network gone, without a second online visit. The page never
// registers the cache on this machine (plain http on 127.0.0.1, see the boot test), so the test
// does, as the page does on a secure origin.
import assert from 'node:assert/strict';
import { gameTest, until } from './harness.mjs';

gameTest('after one visit the game starts offline and races', async ({ page, open, stopServer }) => {
  const codings = new Map();  // path -> Content-Encoding of the first visit
  page.on('response', (response) => {
    codings.set(new URL(response.url()).pathname, response.headers()['content-encoding'] ?? '');
  });
  await open('?debug');
  const first = [...codings].filter(([name]) => /\.(wasm|js|css)$|^\/$/.test(name));
  assert.ok(first.length >= 4, first.join(' '));
  for (const [name, coding] of first) assert.equal(coding, 'br', `${name} came as "${coding}"`);
  // The screens' texts need only the basic letters; a letter beyond them brings its weight's full file.
  const fonts = () => [...codings.keys()].filter((name) => name.endsWith('.woff2')).map((name) => name.replace(/-[0-9a-f]{8}\./, '.'));
  await until(page, () => [...document.fonts].filter((face) => face.status === 'loaded').length >= 2);
  await page.evaluate(() => document.fonts.ready);
  assert.deepEqual(fonts().sort(), ['/assets/fredoka-basic-600.woff2', '/assets/fredoka-basic-700.woff2']);
  await page.evaluate(() => document.fonts.load('600 20px Fredoka', '\u00e9'));
  assert.deepEqual(fonts().sort(), ['/assets/fredoka-basic-600.woff2', '/assets/fredoka-basic-700.woff2',
                                    '/assets/fredoka-latin-600-normal.woff2']);

  const caches = await page.evaluate(async () => {
    await window.caches.open('zephlark-0ldb0i1d');  // an older build's cache
    await navigator.serviceWorker.register('./sw.js');
    // `ready` comes as activation starts; the old caches go while it runs.
    const worker = (await navigator.serviceWorker.ready).active;
    if (worker.state !== 'activated')
      await new Promise((done) => worker.addEventListener('statechange', () => worker.state === 'activated' && done()));
    return window.caches.keys();
  });
  assert.equal(caches.length, 1, `only this build's cache is left: ${caches}`);
  const cached = await page.evaluate(async (name) =>
    (await (await window.caches.open(name)).keys()).map((r) => new URL(r.url).pathname), caches[0]);
  for (const file of [/^\/$/, /^\/assets\/index-[0-9a-f]{8}\.wasm$/, /^\/assets\/index-[0-9a-f]{8}\.css$/,
                      /^\/assets\/fredoka-basic-700-[0-9a-f]{8}\.woff2$/, /^\/manifest\.webmanifest$/])
    assert.ok(cached.some((name) => file.test(name)), `${file} stored at install: ${cached.join(' ')}`);
  await until(page, () => navigator.serviceWorker.controller !== null);

  stopServer();
  await page.reload();
  await page.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
  await page.click('#ui [data-action="play"][data-arg="0"]');
  await until(page, () => window.zl.race && window.zl.race.state === 'race' && window.zl.race.t > 1);
});
