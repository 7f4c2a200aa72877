// A whole game on the keyboard alone, and again on a gamepad (a fake one, put in place of
// navigator.getGamepads by an init script): from the first menu through a race to the results,
// with focus moving into each screen and back, the pause dialog, and the focus rings kept as
// screenshots.
import assert from 'node:assert/strict';
import { autopilotToResults, frames, gameTest, until } from './harness.mjs';

// The focused control as "action:argument" (its text when it sends nothing).
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (!e || e === document.body) return '';
  const action = e.getAttribute('data-action') ?? e.getAttribute('data-qm-action');
  return action === null ? e.innerText : `${action}:${e.getAttribute('data-arg') ?? e.getAttribute('data-qm-arg') ?? ''}`;
});
const shown = (page) => page.evaluate(() => document.querySelector('#ui:not([hidden]) #screen')?.dataset.screen ?? '');
const racing = (page) => until(page, () => window.zl.race?.state === 'race');
// A key by its place, with the name another keyboard layout gives it.
const layoutKey = (page, type, key, code) =>
  page.evaluate(([t, k, c]) => window.dispatchEvent(new KeyboardEvent(t, { key: k, code: c, cancelable: true })), [type, key, code]);

// Nothing outside the shown dialog takes focus, however often Tab is pressed.
async function tabStaysIn(page, selector, presses) {
  for (let i = 0; i < presses; i++) {
    await page.keyboard.press('Tab');
    assert.ok(await page.evaluate((s) => document.querySelector(s).contains(document.activeElement), selector),
              `Tab ${i + 1} left ${selector}`);
  }
}

gameTest('the keyboard alone plays a whole game, from the first menu through a race to the results', async (s) => {
  const { page } = s;
  const key = async (name, expectFocus) => {
    await page.keyboard.press(name);
    if (expectFocus !== undefined) await until(page, (want) => {
      const e = document.activeElement;
      const action = e?.getAttribute('data-action');
      return action !== null && action !== undefined && `${action}:${e.getAttribute('data-arg') ?? ''}` === want;
    }, expectFocus, 5000).catch(async () => assert.equal(await focused(page), expectFocus, `after ${name}`));
  };
  await s.open('?debug');
  await page.evaluate(() => localStorage.setItem('zephlark.save.v1',
    JSON.stringify({ v: 1, coins: 300, place: { 0: 1, 1: 1, 2: 1, 3: 1 } })));
  await page.reload();
  await page.waitForSelector('#ui .menu');
  assert.equal(await focused(page), 'play:4', 'focus starts on Race');

  // The track picker: arrows move between its cards; Escape goes back to the button that led there.
  await key('ArrowDown', 'tracks:');
  await s.shot('focus-menu');
  await key('Enter', 'play:3');
  assert.equal(await shown(page), 'tracks');
  await key('ArrowDown', 'play:4');
  await key('ArrowUp', 'play:3');
  await key('Escape', 'tracks:');

  // How to play lists every key; Space presses buttons outside a race.
  await key('ArrowDown', 'daily:');
  await key('ArrowRight', 'board:');  // beside the daily sprint in a low window
  await key('ArrowLeft', 'daily:');
  await key('ArrowDown', 'how:');
  await key('Space', 'menu:');
  const how = await page.locator('#ui .keys').first().innerText();
  for (const listed of ['← or A', '→ or D', 'Space, ↑ or W', 'Esc or P', 'Tab or arrow keys', 'Enter or Space'])
    assert.ok(how.includes(listed), `How to play lists ${listed}`);
  await key('Escape', 'how:');

  // A switch keeps the focus when its screen is drawn again.
  await key('ArrowRight', 'settings:');
  await key('Enter', 'menu:');
  await key('Tab', 'toggle:sound');
  await key('Tab', 'toggle:music');
  await key('Space', 'toggle:music');
  assert.equal(await page.getAttribute('#ui [data-arg="music"]', 'aria-checked'), 'false');
  await key('Escape', 'settings:');

  // A purchase that takes its own button out of reach hands focus to the next perk for sale.
  await key('ArrowUp', 'board:');
  await key('ArrowLeft', 'daily:');
  await key('ArrowUp', 'tracks:');
  await key('ArrowRight', 'garage:');
  await key('Enter', 'menu:');
  await key('ArrowDown', 'perk:engine');
  await key('Enter', 'perk:wings');
  assert.equal((await page.evaluate(() => window.zl.save)).perks.engine, 1);
  await key('Escape', 'garage:');

  // The race: letters steer by their place on the keyboard (AZERTY's Q is where A sits).
  await key('ArrowLeft', 'tracks:');
  await key('ArrowUp', 'play:4');
  await key('Enter');
  await racing(page);
  assert.equal(await focused(page), '', 'the closed menu keeps no focus');
  for (const [name, code, steer] of [['a', 'KeyA', -1], ['q', 'KeyA', -1], ['a', 'KeyQ', 0], ['d', 'KeyD', 1]]) {
    await layoutKey(page, 'keydown', name, code);
    assert.equal(await page.evaluate(() => window.zl.steerInput()), steer, `${name} at ${code}`);
    await layoutKey(page, 'keyup', name, code);
  }
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'hud-pause');
  await s.shot('focus-hud-pause');
  await page.keyboard.press('Space');  // boosts: the focused pause button is not pressed
  assert.equal(await page.evaluate(() => window.zl.paused), false);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'hud-boost');
  await s.shot('focus-hud-boost');

  // Escape and P pause and resume; while paused the race lies behind a modal dialog.
  await key('Escape', 'resume:');
  assert.equal(await shown(page), 'pause');
  const dialog = await page.evaluate(() => {
    const root = document.getElementById('screen');
    return [root.getAttribute('role'), root.getAttribute('aria-modal'),
            document.getElementById(root.getAttribute('aria-labelledby')).textContent,
            document.getElementById('hud').inert];
  });
  assert.deepEqual(dialog, ['dialog', 'true', 'Paused', true]);
  await tabStaysIn(page, '#ui', 6);
  await key('Shift+Tab');
  await s.shot('pause-dialog');
  await page.keyboard.press('p');
  assert.equal(await page.evaluate(() => window.zl.paused), false);
  assert.equal(await page.evaluate(() => document.getElementById('hud').inert), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'hud-boost', 'focus is back where it was');
  await page.keyboard.press('p');
  assert.equal(await shown(page), 'pause');
  await key('ArrowDown', 'restart:');
  await key('ArrowDown', 'pause-settings:');
  await key('Enter', 'back-pause:');
  await key('Escape', 'pause-settings:');
  await key('Escape');
  assert.equal(await page.evaluate(() => window.zl.paused), false);

  // To the finish (the autopilot drives), the results take focus, and Escape leads to the menu.
  await autopilotToResults(page);
  assert.match(await focused(page), /^(next|restart):$/);
  await s.shot('focus-results');
  await key('Escape');
  assert.equal(await shown(page), 'menu');
  assert.match(await focused(page), /^play:\d+$/);
}, { timeout: 240000, width: 360, height: 520 });

gameTest('a gamepad plays a whole game, and How to play names its controls while it is plugged in', async (s) => {
  const { page } = s;
  await page.addInitScript(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = { id: 'Test pad (standard)', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                  axes: [0, 0, 0, 0], buttons };
    window.testPad = { pad, plugged: false };
    navigator.getGamepads = () => [window.testPad.plugged ? pad : null, null, null, null];
  });
  const plug = async (on) => {
    await page.evaluate((o) => { window.testPad.plugged = o; }, on);
    await frames(page);
  };
  const buttonNames = { a: 0, b: 1, rt: 7, start: 9, up: 12, down: 13, left: 14, right: 15 };
  const press = async (name, expectFocus) => {
    const set = (value) => page.evaluate(([i, v]) => {
      window.testPad.pad.buttons[i] = { pressed: v > 0.5, touched: v > 0, value: v };
    }, [buttonNames[name], value]);
    await set(1);
    await frames(page);
    await set(0);
    await frames(page);
    if (expectFocus !== undefined) assert.equal(await focused(page), expectFocus, `after ${name}`);
  };

  await s.open('?debug');
  await page.click('#ui [data-action="how"]');
  const pad = await page.locator('#ui .keys').nth(1).innerText();
  for (const listed of ['Left stick or d-pad', 'A or right trigger', 'Start', 'B', 'Plug in a gamepad'])
    assert.ok(pad.includes(listed), `How to play names ${listed} before a pad connects`);
  await plug(true);
  await until(page, () => document.querySelectorAll('#ui .keys')[1].innerText.includes('A gamepad is connected.'));
  await press('b', 'how:');
  await press('up', 'daily:');
  await press('right', 'board:');
  await press('left', 'daily:');
  await press('a');
  await racing(page);

  // The stick steers with a small dead zone; Start pauses, the d-pad moves, B goes back (resumes).
  const stick = async (x) => {
    await page.evaluate((v) => { window.testPad.pad.axes[0] = v; }, x);
    await frames(page);
    return page.evaluate(() => window.zl.steerInput());
  };
  assert.equal(await stick(0.1), 0);
  assert.ok(Math.abs((await stick(0.575)) - 0.5) < 1e-9);
  assert.equal(await stick(0), 0);
  await press('start', 'resume:');
  assert.equal(await page.evaluate(() => window.zl.paused), true);
  await press('down', 'restart:');
  await press('b');
  assert.equal(await page.evaluate(() => window.zl.paused), false);
  await press('start');
  await press('start');
  assert.equal(await page.evaluate(() => window.zl.paused), false, 'Start resumes');

  // Pulled out mid-race: nothing steers; plugged in again: it steers at once.
  await stick(-1);
  await plug(false);
  assert.equal(await page.evaluate(() => window.zl.steerInput()), 0);
  await plug(true);
  assert.equal(await page.evaluate(() => window.zl.steerInput()), -1);
  await stick(0);

  await autopilotToResults(page);
  assert.equal(await focused(page), 'daily:');
  await press('b');
  assert.equal(await shown(page), 'menu');
}, { timeout: 240000, width: 360, height: 520 });

gameTest('chosen keys steer and the old ones do not; Escape and a key in use cannot be taken', async (s) => {
  const { page } = s;
  await page.addInitScript(() => {
    window.zlVibrations = [];
    navigator.vibrate = (ms) => window.zlVibrations.push(ms) > 0;
  });
  await s.open('?debug');
  await page.click('#ui [data-action="settings"]');
  const row = (action) => page.locator(`#ui [data-action="choose-key"][data-arg="${action}"]`);
  const line = () => page.locator('#keys-line').innerText();
  const chosen = async () => JSON.parse(await page.evaluate(() => localStorage.getItem('zephlark.save.v1')) || '{}')
    .settings?.keys ?? {};

  await row('left').click();
  assert.equal(await line(), 'Press a key for Steer left.');
  assert.equal(await row('left').innerText(), 'Steer left\nPress a key');
  await s.shot('keys-choosing');
  assert.deepEqual(await s.accessibilityProblems(), []);
  await page.keyboard.press('Escape');
  assert.equal(await line(), 'Escape always pauses. Choose another key.');
  assert.equal(await shown(page), 'settings', 'Escape did not go back either');
  await row('left').click();
  await page.keyboard.press('d');
  assert.equal(await line(), 'D is already used for Steer right.');
  await layoutKey(page, 'keydown', 'j', 'KeyJ');
  assert.equal(await line(), 'Steer left: J.');
  await row('boost').click();
  await layoutKey(page, 'keydown', 'Shift', 'ShiftLeft');
  assert.deepEqual(await chosen(), { left: 'KeyJ', boost: 'ShiftLeft' });
  await s.shot('keys-chosen');

  // After a reload: How to play shows them, and they play the race.
  await page.reload();
  await page.click('#ui [data-action="how"]');
  const rows = (await page.locator('#ui .keys').first().locator('.control').allInnerTexts())
    .map((text) => text.replace(/\s+/g, ' '));
  for (const listed of ['J Steer left', 'Left Shift Boost', '→ or D Steer right'])
    assert.ok(rows.includes(listed), `How to play lists ${listed}: ${rows}`);
  await page.evaluate(() => window.zl.start(0));
  await racing(page);
  const steer = async (key, code) => {
    await layoutKey(page, 'keydown', key, code);
    const value = await page.evaluate(() => window.zl.steerInput());
    await layoutKey(page, 'keyup', key, code);
    return value;
  };
  assert.deepEqual([await steer('j', 'KeyJ'), await steer('ArrowLeft', 'ArrowLeft'), await steer('a', 'KeyA'),
                    await steer('d', 'KeyD')], [-1, 0, 0, 1]);
  // Escape pauses; the race left and resumed with a full boost meter.
  await page.keyboard.press('Escape');
  await page.click('#ui [data-action="quit"]');
  await page.evaluate(() => {
    const run = JSON.parse(localStorage.getItem('zephlark.run.v1'));
    run.p.boost = 1;
    localStorage.setItem('zephlark.run.v1', JSON.stringify(run));
  });
  await page.click('#ui [data-action="resume-saved"]');
  await until(page, () => window.zl.race?.p.boost === 1 && window.zl.race.state === 'race');
  await layoutKey(page, 'keydown', ' ', 'Space');
  await layoutKey(page, 'keyup', ' ', 'Space');
  await frames(page, 5);
  assert.equal(await page.evaluate(() => window.zl.race.p.boostT), 0, 'Space boosts no more');
  await layoutKey(page, 'keydown', 'Shift', 'ShiftLeft');
  await until(page, () => window.zl.race.p.boostT > 0);
  await until(page, () => window.zlVibrations.length > 0);  // a boost is felt where the device vibrates

  // Default keys bring the game's own back.
  await page.keyboard.press('Escape');
  await page.click('#ui [data-action="pause-settings"]');
  await page.click('#ui [data-action="default-keys"]');
  assert.deepEqual(await chosen(), {});
  assert.equal(await row('left').innerText(), 'Steer left\n← or A');
});
