// Storage that refuses every call (blocked cookies, some private modes) must not stop the game:
// the store's calls fail, the game falls back to its defaults and plays on.
import assert from 'node:assert/strict';
import { gameTest } from './harness.mjs';

gameTest('the game boots and shows its menu when storage throws on every use', async ({ page, open }) => {
  await page.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('storage is switched off', 'SecurityError'); },
    });
  });
  await open();
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  assert.ok(await page.locator('#ui button').count() > 0, 'the menu has its buttons');
});
