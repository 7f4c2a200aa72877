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

  const caches = await page.evaluate(async () => {
    await window.caches.open('zephlark-0ldb0i1d');  // an older build's cache
    await navigator.serviceWorker.register('./sw.js');
    await navigator.serviceWorker.ready;
    return window.caches.keys();
  });
  assert.equal(caches.length, 1, `only this build's cache is left: ${caches}`);
  const cached = await page.evaluate(async (name) =>
    (await (await window.caches.open(name)).keys()).map((r) => new URL(r.url).pathname), caches[0]);
  for (const file of [/^\/$/, /^\/assets\/index-[0-9a-f]{8}\.wasm$/, /^\/assets\/index-[0-9a-f]{8}\.css$/,
                      /^\/assets\/fredoka-latin-700-normal-[0-9a-f]{8}\.woff2$/, /^\/manifest\.webmanifest$/])
    assert.ok(cached.some((name) => file.test(name)), `${file} stored at install: ${cached.join(' ')}`);
  await until(page, () => navigator.serviceWorker.controller !== null);

  stopServer();
  await page.reload();
  await page.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
  await page.click('#ui [data-action="play"][data-arg="0"]');
  await until(page, () => window.zl.race && window.zl.race.state === 'race' && window.zl.race.t > 1);
});
