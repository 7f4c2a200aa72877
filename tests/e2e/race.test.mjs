// The game as a player meets it: the attract demo behind the menu, steering, and a race on each
// of the four regions kept as screenshots. Pausing, leaving and whole races to the results are in
// the screens' tests.
import assert from 'node:assert/strict';
import { autopilotToResults, frames, gameTest, until } from './harness.mjs';

const raceTime = (page, seconds) => until(page, (s) => window.zl.race && window.zl.race.t > s, seconds);

gameTest('the demo race runs dimmed behind the menu; zl only in debug mode', async ({ page, open, url }) => {
  await open();
  assert.equal(await page.evaluate(() => typeof window.zl), 'undefined');
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  const canvas = page.locator('#game');
  const first = await canvas.screenshot();
  await page.waitForTimeout(500);
  assert.notDeepEqual(await canvas.screenshot(), first, 'the demo moves');
  // The dim: no pixel of the demo reaches full brightness behind the menu.
  const brightest = await page.evaluate(() => {
    const surface = document.getElementById('game');
    const probe = document.createElement('canvas');
    probe.width = surface.width;
    probe.height = surface.height;
    const ctx = probe.getContext('2d');
    ctx.drawImage(surface, 0, 0);
    const data = ctx.getImageData(0, 0, probe.width, probe.height).data;
    let max = 0;
    for (let i = 0; i < data.length; i += 4) max = Math.max(max, data[i], data[i + 1], data[i + 2]);
    return max;
  });
  assert.ok(brightest <= 0.45 * 255 + 32 * 0.55 + 2, `brightest channel ${brightest}`);

  await page.goto(url('?debug'));
  await page.waitForSelector('#ui:not([hidden])');
  assert.equal(await page.evaluate(() => window.zl.race), null);
  assert.equal(await page.evaluate(() => window.zl.trackDef(4).name), 'Glass Reef');
  assert.equal(await page.locator('#splash').count(), 0, 'debug mode skips the splash');
});

gameTest('keys and a held pointer steer; the boost key never scrolls the page', async ({ page, open }) => {
  await open('?debug');
  await page.click('#ui [data-action="play"][data-arg="0"]');
  await raceTime(page, 0.2);
  const steer = () => page.evaluate(() => window.zl.steerInput());
  await page.keyboard.down('ArrowLeft');
  assert.equal(await steer(), -1);
  await page.keyboard.down('ArrowRight');
  assert.equal(await steer(), 0);
  await page.keyboard.up('ArrowLeft');
  await page.keyboard.up('ArrowRight');
  await page.mouse.move(560 * 0.61, 600);
  await page.mouse.down();
  assert.ok(Math.abs((await steer()) - 0.5) < 0.01);
  await page.mouse.move(5, 600);
  assert.equal(await steer(), -1);
  await page.mouse.up();
  assert.equal(await steer(), 0);
  const prevented = await page.evaluate(() => {
    const probe = new KeyboardEvent('keydown', { key: ' ', cancelable: true });
    window.dispatchEvent(probe);
    return probe.defaultPrevented;
  });
  assert.equal(prevented, true);
});

gameTest('a race on each of the four regions', async ({ page, open, shot }) => {
  await open('?debug');
  await page.evaluate(() => { window.zl.autopilot = true; });
  for (let region = 0; region < 4; region++) {
    // Through the 3 s countdown and 2.5 s of racing at once, then two frames drawn as usual.
    await page.evaluate((track) => window.zl.start(track), region * 3 + 1);
    await until(page, () => window.zl.race);
    await page.evaluate(() => window.zl.fastForward(3 + 2.5));
    await frames(page, 2);
    assert.deepEqual(await page.evaluate(() => [window.zl.race.state, window.zl.race.t > 2.4]), ['race', true]);
    assert.equal(await page.evaluate(() => window.zl.def.region), region);
    await shot(`region-${region}`);
  }
}, { timeout: 120000 });

gameTest('on a display of ratio 2 the menu ship is sharp, and the demo and the race are at full resolution',
         async ({ page, open }) => {
  await open('?debug');
  const ship = await page.evaluate(() => {
    const img = document.querySelector('#ui .ship-pic');
    return { natural: img.naturalWidth, shown: img.getBoundingClientRect().width };
  });
  assert.ok(ship.natural >= ship.shown * 2, `a ${ship.natural} px picture shown ${ship.shown} wide`);
  const width = () => page.evaluate(() => document.getElementById('game').width);
  assert.equal(await width(), 1120, 'the backdrop is as fine as a race');
  await page.evaluate(() => window.zl.start(0));
  await until(page, () => window.zl.race && window.zl.race.t > 0);
  // Full resolution unless the race already lowered its quality for a slow machine (a busy test run).
  const race = await page.evaluate(() => ({ width: document.getElementById('game').width, quality: window.zl.quality }));
  if (race.quality === 0) assert.equal(race.width, 1120);
  else assert.ok(race.width < 1120, JSON.stringify(race));
}, { dpr: 2 });

// The day's best daily sprint comes back as a see-through ship on the next one: it drives its own
// line ahead of a player who never boosts, the HUD tells the gap, it crosses the line at the
// first run's time, and the results tell how far behind it the player finished.
gameTest('the best daily sprint races again as a ghost and finishes at its time', async ({ page, open, shot,
                                                                                         accessibilityProblems }) => {
  await open('?debug');
  await page.evaluate(() => window.zl.startDaily());
  await autopilotToResults(page);
  const best = await page.evaluate(() => window.zl.save.daily.best);
  assert.ok(await page.evaluate(() => localStorage.getItem('zephlark.ghost.v1')), 'the run is stored');

  await page.evaluate(() => {
    window.zl.autopilot = false;
    window.zl.startDaily();
  });
  assert.equal(await page.evaluate(() => window.zl.ghost.time), best);
  // The player keeps to the ghost's lane without boosting, so the ghost draws ahead in sight.
  await page.evaluate(() => {
    const key = (type, name) => window.dispatchEvent(new KeyboardEvent(type, { key: name }));
    const follow = () => {
      if (!window.zl.ghost || !window.zl.race) return;  // over once the race is dropped
      const dx = window.zl.ghost.x - window.zl.race.p.x;
      key(dx < -0.05 ? 'keydown' : 'keyup', 'ArrowLeft');
      key(dx > 0.05 ? 'keydown' : 'keyup', 'ArrowRight');
      requestAnimationFrame(follow);
    };
    follow();
  });
  await until(page, () => window.zl.ghost.z - window.zl.race.p.z > 150 &&
                          Math.abs(window.zl.ghost.x - window.zl.race.p.x) < 0.3);
  await shot('ghost-on-the-road');  // at once: the ghost draws away fast
  assert.match(await page.textContent('#hud-gap-time'), /^\+\d+\.\d\d$/);
  assert.equal(await page.isVisible('#hud-gap'), true);
  assert.deepEqual(await accessibilityProblems('#hud'), []);

  // On to just past the ghost's finish, at once: the player, far behind, is still racing.
  await page.evaluate((time) => window.zl.fastForward(time - window.zl.race.t + 0.5), best);
  assert.equal(await page.evaluate(() => window.zl.ghost.state), 'done');
  assert.equal(await page.evaluate(() => window.zl.ghost.finished), best);
  // The player, who never boosted, crosses the line after the ghost: the results say by how much.
  await page.evaluate(() => window.zl.fastForward(120));
  await until(page, () => document.querySelector('[data-screen=results]'));
  await shot('results-behind-a-ghost');
  assert.match(await page.textContent('[data-screen=results]'), /Ghost ahead by \d+\.\d\d s/);
}, { timeout: 120000 });
