// Accessibility of the page's own parts (axe): the splash, the HUD over a running race, the pause
// dialog over it, How to play with a gamepad plugged in, and zooming.
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';
import { gameTest } from './harness.mjs';

gameTest('the splash has no serious accessibility problem', async ({ page, url, accessibilityProblems }) => {
  // Hold the game module back, so that the splash stays while it is checked.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await page.route(/\/assets\/index-[0-9a-f]{8}\.js$/, async (route) => {
    await held;
    await route.continue();
  });
  await page.goto(url(), { waitUntil: 'commit' });
  await page.waitForSelector('#splash .splash-logo');
  const problems = await accessibilityProblems('#splash');
  release();
  assert.deepEqual(problems, []);
  await page.waitForSelector('#ui:not([hidden])');
});

gameTest('the race HUD has no serious accessibility problem', async ({ page, open, accessibilityProblems }) => {
  await open('?debug');
  await page.evaluate(() => zl.start(0));
  await page.waitForSelector('#hud:not([hidden]) #hud-count:not([hidden])');
  assert.deepEqual(await accessibilityProblems('#hud'), []);
});

gameTest('the pause dialog and How to play with a gamepad have no serious accessibility problem',
         async ({ page, open, accessibilityProblems }) => {
  await page.addInitScript(() => {
    const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    navigator.getGamepads = () => [pad];
  });
  await open('?debug');
  await page.click('#ui [data-action="how"]');
  await page.waitForSelector('#ui .keys + .keys');
  assert.deepEqual(await accessibilityProblems(), []);
  await page.evaluate(() => zl.start(0));
  await page.waitForSelector('#hud:not([hidden])');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ui .pause[role="dialog"]');
  assert.deepEqual(await accessibilityProblems(), []);
});

gameTest('the page can be zoomed, except by touches on the race surface and its buttons', async ({ page, open }) => {
  await open('?debug');
  const { violations } = await new AxeBuilder({ page }).withRules(['meta-viewport', 'meta-viewport-large']).analyze();
  assert.deepEqual(violations.map((v) => v.id), []);
  await page.evaluate(() => zl.start(0));
  await page.waitForSelector('#hud:not([hidden])');
  const gestures = await page.evaluate(() =>
    ['#game', '#hud-boost', '#hud-pause'].map((s) => getComputedStyle(document.querySelector(s)).touchAction));
  assert.deepEqual(gestures, ['none', 'none', 'none']);
});
