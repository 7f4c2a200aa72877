// The menus as a player clicks through them: the first start, the track picker, the garage,
// how to play, the settings with their switches and the reset guard, the pause screen with
// leaving and continuing, and whole races (autopilot) through the results. Every screen is kept
// as a screenshot at both window sizes and checked for accessibility problems.
import assert from 'node:assert/strict';
import { autopilotToResults, gameTest, until } from './harness.mjs';

const sizes = [{ width: 560, height: 900 }, { width: 360, height: 520 }];
const today = () => new Date().toISOString().slice(0, 10);

const button = (page, name) => page.getByRole('button', { name, exact: true });
const text = (page, selector) => page.locator(`#ui ${selector}`).innerText();
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('zephlark.save.v1') || 'null'));

// Opens the game on a stored progress record, as a returning player would find it.
async function openWith(session, save) {
  await session.open();
  await session.page.evaluate((s) => localStorage.setItem('zephlark.save.v1', JSON.stringify(s)), save);
  await session.page.reload();
  await session.page.waitForSelector('#ui:not([hidden]) .menu');
}

// What of the main menu does not fit a window of this size: a button not wholly inside it, a
// sideways scroll, a text cut short.
async function menuMisfits(page, size) {
  await page.setViewportSize(size);
  await page.waitForTimeout(350);
  return page.evaluate(() => {
    const misfits = [];
    const ui = document.getElementById('ui');
    for (const b of ui.querySelectorAll('.menu button, .menu a')) {
      const box = b.getBoundingClientRect();
      if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth)
        misfits.push(`"${b.innerText.replace(/\s+/g, ' ')}" at ${Math.round(box.top)}..${Math.round(box.bottom)}`);
    }
    if (document.documentElement.scrollWidth > innerWidth || ui.scrollWidth > ui.clientWidth) misfits.push('sideways scroll');
    for (const e of ui.querySelectorAll('.menu *'))
      if (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1) misfits.push(`cut: ${e.className} "${e.innerText}"`);
    return misfits;
  });
}

// A screen after its entry animation, at both window sizes: kept as a picture and checked by axe.
async function look(session, name) {
  for (const size of sizes) {
    await session.page.setViewportSize(size);
    await session.page.waitForTimeout(350);
    await session.shot(`screen-${name}-${size.width}x${size.height}`);
    assert.deepEqual(await session.accessibilityProblems(), [], `accessibility of ${name} at ${size.width}x${size.height}`);
  }
  await session.page.setViewportSize(sizes[0]);
}

gameTest('first start: menu, tracks, garage, how to play, settings', async (s) => {
  const { page } = s;
  await s.open();
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  const race = page.locator('#ui [data-action="play"]');
  assert.equal(await race.innerText(), 'Race\nSunrise Loop');
  assert.equal(await text(s.page, '.stats'), 'Stars 0 / 36 · 0 races won · 0 crystals');
  assert.equal(await page.locator('#ui [data-action="resume-saved"]').count(), 0);
  assert.equal(await text(page, '.coin-pill'), '0');
  await look(s, 'menu');
  for (const size of [{ width: 360, height: 520 }, { width: 740, height: 360 }])
    assert.deepEqual(await menuMisfits(page, size), [], `the menu at ${size.width}x${size.height}`);
  await s.shot('screen-menu-740x360');
  await page.setViewportSize(sizes[0]);

  await button(page, 'Tracks').click();
  await page.waitForSelector('#ui .tracks');
  assert.equal(await text(page, '.region-name'), 'Dawn Skies');
  assert.equal(await page.locator('#ui .card.track:disabled').count(), 2);
  assert.equal(await page.locator('#ui .tab:disabled').count(), 3);
  assert.equal(await page.locator('#screen').evaluate((e) => getComputedStyle(e).getPropertyValue('--region').trim()), '#ffb38a');
  await look(s, 'tracks');

  await button(page, '← Back').click();
  await button(page, 'Garage').click();
  await page.waitForSelector('#ui .garage');
  assert.equal(await page.locator('#ui .buy:disabled').count(), 4, 'nothing is affordable with no coins');
  await look(s, 'garage');

  await button(page, '← Back').click();
  await button(page, 'How to play').click();
  await page.waitForSelector('#ui .how');
  await look(s, 'how-to-play');

  await button(page, '← Back').click();
  await button(page, 'Settings').click();
  await page.waitForSelector('#ui .settings');
  assert.equal(await text(page, '.version'), 'zephlark v0.2.4');
  await look(s, 'settings');
});

gameTest('the garage buys Hull when the coins reach and the pill drops', async (s) => {
  const { page } = s;
  await openWith(s, { v: 1, coins: 100 });
  await button(page, 'Garage').click();
  const buy = (perk) => page.locator(`#ui [data-action="perk"][data-arg="${perk}"]`);
  assert.equal(await buy('engine').isDisabled(), true);
  assert.equal(await buy('hull').innerText(), '90');
  await buy('hull').click();
  await until(page, () => document.querySelector('#ui .coin-count')?.textContent === '10');
  assert.match(await text(page, '[data-perk="hull"] .perk-name'), /Hull\s*1\/4/);
  assert.equal(await buy('hull').isDisabled(), true, 'the next level costs 200');
  const save = await stored(page);
  assert.deepEqual([save.coins, save.spent, save.perks.hull], [100, 90, 1]);
});

// The page's gain nodes as the sound engine makes them: the master, then the effects and music buses.
async function watchGains(page) {
  await page.addInitScript(() => {
    const made = [];
    window.zlGains = made;
    const create = AudioContext.prototype.createGain;
    AudioContext.prototype.createGain = function () {
      const gain = create.call(this);
      made.push(gain);
      return gain;
    };
  });
}
const busGains = (page) => until(page, () => window.zlGains.length >= 3 &&
  [window.zlGains[1].gain.value, window.zlGains[2].gain.value].map((v) => Math.round(v * 1e4) / 1e4));

gameTest('settings: the switches and volumes survive a reload; a reset needs two presses', async (s) => {
  const { page } = s;
  await watchGains(page);
  await page.addInitScript(() => {
    window.zlFullscreenAsked = 0;
    Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => true });
    Element.prototype.requestFullscreen = () => Promise.resolve(++window.zlFullscreenAsked && undefined);
  });
  await openWith(s, { v: 1, coins: 300, place: { 0: 1 }, wins: 1, crystals: 12345 });
  const grouped = await page.evaluate(() => (12345).toLocaleString());
  assert.equal(await text(page, '.stats'), `Stars 3 / 36 · 1 races won · ${grouped} crystals`);
  await button(page, 'Settings').click();
  const sound = page.getByRole('switch', { name: 'Sound effects' });
  const music = page.getByRole('switch', { name: 'Music' });
  await music.click();
  await sound.click();
  assert.equal(await music.getAttribute('aria-checked'), 'false');
  assert.equal(await sound.getAttribute('aria-checked'), 'false');
  await page.reload();
  await page.waitForSelector('#ui .menu');
  await button(page, 'Settings').click();
  assert.equal(await music.getAttribute('aria-checked'), 'false');
  assert.equal(await sound.getAttribute('aria-checked'), 'false');
  assert.deepEqual((await stored(page)).settings,
                   { sound: false, music: false, effectsVolume: 100, musicVolume: 100, keys: {}, largeText: false,
                     vibration: true });

  // The sliders scale the buses: effects 1 x v/100, music 0.22 x v/100; an older save had them at 100.
  assert.deepEqual(await busGains(page), [1, 0.22]);
  await page.getByLabel('Effects volume').fill('40');
  await page.getByLabel('Music volume').fill('25');
  assert.deepEqual(await busGains(page), [0.4, 0.055]);
  assert.equal(await text(page, '#music-volume-value'), '25%');
  await page.reload();
  await page.waitForSelector('#ui .menu');
  await button(page, 'Settings').click();
  assert.equal(await page.getByLabel('Effects volume').inputValue(), '40');
  assert.deepEqual(await busGains(page), [0.4, 0.055]);
  await page.getByLabel('Effects volume').focus();
  await page.keyboard.press('ArrowRight');  // the slider takes its arrows: the focus stays
  assert.equal(await page.getByLabel('Effects volume').inputValue(), '45');
  assert.deepEqual([(await stored(page)).settings.effectsVolume, await page.evaluate(() => document.activeElement.id)],
                   [45, 'effects-volume']);
  // The browser's page offers full screen; the switch asks the page for it.
  await page.getByRole('switch', { name: 'Full screen' }).click();
  assert.equal(await page.evaluate(() => window.zlFullscreenAsked), 1);

  await button(page, 'Reset progress').click();
  assert.equal(await text(page, '#reset-progress'), 'Tap again to erase everything');
  assert.equal((await stored(page)).coins, 300, 'one press erases nothing');
  await button(page, 'Tap again to erase everything').click();
  await page.waitForSelector('#ui .menu');
  assert.equal(await text(page, '.stats'), 'Stars 0 / 36 · 0 races won · 0 crystals');
  const save = await stored(page);
  assert.deepEqual([save.coins, save.wins, save.settings.music], [0, 0, true]);
});

gameTest('pause, its settings, leave race; the menu offers Continue, after a reload too, which resumes', async (s) => {
  const { page } = s;
  await s.open('?debug');
  await page.locator('#ui [data-action="play"]').click();
  await until(page, () => window.zl.race && window.zl.race.t > 0.5);
  await page.click('#hud-pause');
  await page.waitForSelector('#ui .pause');
  assert.equal(await page.evaluate(() => window.zl.paused), true);
  assert.ok(await page.evaluate(() => localStorage.getItem('zephlark.run.v1')), 'the run is kept while paused');
  await look(s, 'pause');
  await button(page, 'Settings').click();
  await page.waitForSelector('#ui .settings');
  assert.equal(await page.locator('#ui').evaluate((e) => e.classList.contains('modal')), true);
  await look(s, 'pause-settings');
  // Mute turns both switches off and puts back the ones that were on.
  await page.getByRole('switch', { name: 'Music' }).click();
  await button(page, '← Back').click();
  await button(page, 'Mute').click();
  const switches = async () => {
    const { sound, music } = (await stored(page)).settings;
    return { sound, music };
  };
  assert.deepEqual(await switches(), { sound: false, music: false });
  await look(s, 'pause-muted');
  await button(page, 'Unmute').click();
  assert.deepEqual(await switches(), { sound: true, music: false });
  await button(page, 'Leave race').click();

  const resume = page.locator('#ui [data-action="resume-saved"]');
  assert.equal(await resume.innerText(), 'Continue\nSunrise Loop · lap 1 of 3');
  assert.equal(await page.locator('#ui [data-action="play"]').innerText(), 'Race: Sunrise Loop');
  await look(s, 'menu-continue');
  assert.deepEqual(await menuMisfits(page, sizes[1]), [], 'the menu with Continue at 360x520');
  await page.setViewportSize(sizes[0]);
  const run = await page.evaluate(() => JSON.parse(localStorage.getItem('zephlark.run.v1')));
  assert.deepEqual([run.v, run.track], [1, 0]);

  await page.reload();
  assert.equal(await resume.innerText(), 'Continue\nSunrise Loop · lap 1 of 3');
  assert.equal((await page.evaluate(() => window.zl.readRun())).track, 0);
  await resume.click();
  await until(page, () => window.zl.race !== null && !window.zl.paused);
  assert.equal(await page.isVisible('#hud'), true);
  assert.equal(await page.isHidden('#ui'), true);
  assert.equal(await page.evaluate(() => window.zl.save.races), 2);
});

gameTest('a won race leads to Next track; the daily sprint shows Sprint done and Best today', async (s) => {
  const { page } = s;
  await s.open('?debug');
  await page.locator('#ui [data-action="play"]').click();
  await autopilotToResults(page);
  const title = await text(page, '.result-title');
  assert.ok(['You won!', '2nd place!', '3rd place!'].includes(title), `the autopilot finished: ${title}`);
  assert.equal(await page.locator('#ui h2').first().innerText(), title);
  // The finished race is dropped and its reward kept: the results show the coins the record gained.
  const save = await page.evaluate(() => window.zl.save);
  assert.equal(['You won!', '2nd place!', '3rd place!'][save.place['0'] - 1], title, 'the stored place');
  assert.match(await page.textContent('#ui'), new RegExp(`\\+${save.coins}(?!\\d)`));
  assert.ok(save.coins >= 8, `coins ${save.coins}`);
  assert.equal(save.races, 1);
  assert.equal(await page.isHidden('#hud'), true);
  assert.equal(await page.evaluate(() => window.zl.race), null);
  assert.equal(await page.evaluate(() => localStorage.getItem('zephlark.run.v1')), null);
  // The standings: all six ships, the player on the title's place, each behind the winner by its
  // real finish; the player's three laps add up to the time, the fastest marked.
  const ships = await page.locator('#ui .standing').allInnerTexts();
  assert.equal(ships.length, 6, ships.join(' / '));
  assert.match(ships[save.place['0'] - 1], /^\d\s*You\s/);
  assert.match(ships[0], /\d:\d\d\.\d\d$/);
  for (const ship of ships.slice(1)) assert.match(ship, /\+(\d+:)?\d+\.\d\d$/);
  const laps = await page.locator('#ui .lap-time').allInnerTexts();
  const seconds = (shown) => shown.split(':').reduce((m, part) => 60 * m + Number(part), 0);
  assert.equal(laps.length, 3);
  const total = laps.reduce((sum, lap) => sum + seconds(lap), 0);
  assert.ok(Math.abs(total - seconds(await text(page, '.result-time'))) < 0.03, `${laps} for the time`);
  assert.equal(await page.locator('#ui .lap.best .lap-time').innerText(),
               laps.reduce((a, b) => (seconds(b) < seconds(a) ? b : a)));
  await look(s, 'results-track');
  await button(page, 'Next track').click();
  await until(page, () => window.zl.def && window.zl.def.index === 1);
  assert.equal(await page.textContent('#hud-track'), 'Cloud Harbor');

  await page.click('#hud-pause');
  await button(page, 'Leave race').click();
  await page.locator('#ui [data-action="daily"]').click();
  await autopilotToResults(page);
  assert.equal(await text(page, '.result-title'), 'Sprint done');
  assert.match(await text(page, '.boxes'), /Best today\s+\d:\d\d\.\d\d/);
  assert.equal(await page.locator('#ui .standing').count(), 0, 'a sprint races no one');
  assert.equal(await page.locator('#ui .lap').count(), 2);
  assert.equal(await page.locator('#ui .lap.best').count(), 1);
  const best = await text(page, '.result-best');
  await look(s, 'results-daily');
  await button(page, 'Menu').click();
  await page.waitForSelector('#ui .menu');
  assert.equal(await page.locator('#ui [data-action="daily"] .line').innerText(), `Best today ${best}`);
  assert.equal((await stored(page)).daily.day, today());
}, { timeout: 360000 });

// Every element of the shown screen (and the HUD) that is cut off: one wider than the window, or
// whose text overflows its own box. An empty list is a fit.
const clipped = (page) => page.evaluate(() => {
  const out = [];
  for (const e of document.querySelectorAll('#ui *, #hud:not([hidden]) *')) {
    if (!e.getClientRects().length || e.closest('[hidden]')) continue;
    const r = e.getBoundingClientRect();
    const name = `${e.tagName.toLowerCase()}.${e.className} "${(e.textContent || '').trim().slice(0, 24)}"`;
    if (r.left < -1 || r.right > innerWidth + 1) out.push(`${name} beyond the window`);
    else if (e.children.length === 0 && e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX !== 'visible')
      out.push(`${name} cut off`);
  }
  return out;
});

gameTest('larger text: every screen and the HUD fit a 360x520 window at 125 %', async (s) => {
  const { page } = s;
  await openWith(s, { v: 1, coins: 300, place: { 0: 1, 1: 2 }, settings: { largeText: true } });
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  assert.equal(await page.evaluate(() => document.body.dataset.text), 'large');
  const zoom = await page.locator('#screen').evaluate((e) => getComputedStyle(e).zoom);
  assert.equal(Number(zoom), 1.25);
  const visit = async (name) => {
    await page.waitForTimeout(350);  // the screen's entry
    assert.deepEqual(await clipped(page), [], `${name} fits`);
    await s.shot(`large-text-${name}-360x520`);
  };
  await visit('menu');
  for (const [open, name] of [['Tracks', 'tracks'], ['Garage', 'garage'], ['How to play', 'how'], ['Settings', 'settings']]) {
    await button(page, open).click();
    await page.waitForSelector(`#ui .${name}`);
    await visit(name);
    if (name === 'settings') assert.deepEqual(await s.accessibilityProblems(), []);
    await button(page, '← Back').click();
  }
  await page.locator('#ui [data-action="play"]').first().click();
  // After the countdown, whose numerals pop in wider than the window on purpose.
  await until(page, () => document.querySelector('#hud:not([hidden]) #hud-count[hidden]'));
  await visit('hud');
  await page.click('#hud-pause');
  await page.waitForSelector('#ui .pause');
  await visit('pause');
  // Switched off, the type is back at its size.
  await button(page, 'Settings').click();
  await page.getByRole('switch', { name: 'Larger text' }).click();
  assert.equal(await page.locator('#screen').evaluate((e) => getComputedStyle(e).zoom), '1');
}, { width: 360, height: 520 });
