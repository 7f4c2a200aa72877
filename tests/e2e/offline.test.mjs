// The offline cache: once installed, the game starts again with the network gone.
// The page never registers it on this machine (see the boot test), so the test does.
import assert from 'node:assert/strict';
import { gameTest } from './harness.mjs';

gameTest('with the offline cache installed, the game starts without a network', async ({ page, open, stopServer }) => {
  await open();
  await page.evaluate(async () => {
    await navigator.serviceWorker.register('./sw.js');
    await navigator.serviceWorker.ready;
  });
  await page.reload();  // this load passes through the cache and fills it
  await page.waitForSelector('#ui:not([hidden])');
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the page is controlled');

  stopServer();
  await page.reload();
  await page.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
  const cached = await page.evaluate(async () => (await (await caches.open('zephlark-v1')).keys()).map((r) => new URL(r.url).pathname));
  assert.ok(cached.some((name) => /^\/assets\/index-[0-9a-f]{8}\.wasm$/.test(name)), cached.join(' '));
});
