// The seasonal layer as a player meets it: the daily gift that opens by itself and is claimed, a
// season reward earned in a race and claimed, looks bought with gems that show in the next race,
// the effects switch, the share button and the other games on the results screen, and reduced
// motion. Every view is kept as a screenshot at both window sizes and checked by axe.
import assert from 'node:assert/strict';
import { autopilotToResults, gameTest, until } from './harness.mjs';

const sizes = [{ width: 560, height: 900 }, { width: 360, height: 520 }];
const panel = '#qm-root:not([hidden]) .qm-panel';
const button = (page, name) => page.getByRole('button', { name, exact: true });
const inPanel = (page, name) => page.locator(panel).getByRole('button', { name, exact: true });
const toasts = (page) => page.locator('#qm-toasts .qm-toast').allInnerTexts();
const meta = (page) => page.evaluate(() => window.qm.debug());

async function look(session, name) {
  for (const size of sizes) {
    await session.page.setViewportSize(size);
    await session.page.waitForTimeout(350);
    await session.shot(`meta-${name}-${size.width}x${size.height}`);
    assert.deepEqual(await session.accessibilityProblems(), [], `accessibility of ${name} at ${size.width}x${size.height}`);
  }
  await session.page.setViewportSize(sizes[0]);
}

// In debug mode, on a fixed winter day, with the menu showing the fresh meta bar.
async function openOnWinterDay(session) {
  await session.open('?debug');
  await session.page.evaluate(() => window.qm.setNow('2026-12-16'));
  await button(session.page, 'Shop').click();
  await session.page.waitForSelector(panel);
  await inPanel(session.page, 'Close').click();
  await session.page.waitForSelector('#ui .qm-metabar');
}

gameTest('the daily gift opens by itself on a first start and is claimed', async (s) => {
  const { page } = s;
  await s.open();
  await page.waitForSelector(panel, { timeout: 8000 });
  assert.equal(await page.locator('#qm-title').innerText(), 'Daily gift');
  assert.equal(await page.locator(`${panel} .qm-day.today`).count(), 1);
  await look(s, 'daily');
  await inPanel(page, "Claim today's gift").click();
  await until(page, () => document.querySelector('#qm-toasts')?.textContent.includes('+10 gems'));
  assert.match(await page.locator(panel).innerText(), /Claimed today\. Come back tomorrow!/);
  assert.equal(await page.locator(`${panel} .qm-day.taken`).count(), 1);
  await inPanel(page, 'Close').click();
  await page.waitForSelector('#qm-root[hidden]', { state: 'attached' });
  assert.equal(await page.locator('#ui .qm-metabar .qm-gem-count').innerText(), '10');
  assert.equal(await page.locator('#ui .qm-daily.ready').count(), 0, 'the glow goes once the gift is taken');
  await page.waitForTimeout(400);
  await look(s, 'menu-with-bar');
}, { dailyPrompt: true });

gameTest('a season reward earned in a race is claimed; the results offer sharing and no unset other games', async (s) => {
  const { page, context } = s;
  await openOnWinterDay(s);
  const first = (await meta(page)).track[0];
  await page.evaluate((n) => window.qm.points(n), first - 1);
  await page.locator('#ui [data-action="daily"]').click();  // the daily sprint: two laps, no rivals
  await autopilotToResults(page);
  await until(page, () => document.querySelector('#qm-toasts')?.textContent
    .includes('Winter reward ready! Open the season to claim it.'));

  // The share button stands just above the Garage and Menu row. The family's list of other games
  // is a setting, empty in this build: no row of games that do not exist.
  const order = await page.locator('#screen > *').evaluateAll((list) => list.map((e) => e.className));
  assert.deepEqual(order.slice(-2), ['qm-sharebtn', 'row']);
  assert.equal(await page.locator('#ui .qm-games, #ui .qm-game').count(), 0);
  await look(s, 'results');

  await context.route('https://wa.me/**', (route) => route.fulfill({ body: 'shared' }));
  const popup = context.waitForEvent('page');
  await button(page, 'Challenge a friend').click();
  const opened = await popup;
  assert.match(opened.url(), /^https:\/\/wa\.me\/\?text=Sprint%20done%20in%20zephlark\.%20Can%20you%20beat%20me%3F%20http/);
  assert.equal(await opened.evaluate(() => window.opener), null, 'no link back to the game');
  await until(page, () => document.querySelector('#qm-toasts')?.textContent.includes('Link copied too'));
  await opened.close();

  await button(page, 'Menu').click();
  await page.waitForSelector('#ui .menu .qm-badge');
  assert.equal(await page.locator('#ui .qm-badge').innerText(), '1');
  await page.locator('#ui .qm-season').click();
  await page.waitForSelector(panel);
  assert.equal(await page.locator('#qm-title').innerText(), 'Winter season');
  await look(s, 'season');
  await page.locator(`${panel} [data-qm-action="claim"][data-qm-arg="0:f"]`).click();
  await until(page, () => document.querySelector('#qm-toasts')?.textContent.includes('+20 gems'));
  assert.equal((await meta(page)).store.gems, 20);
  assert.equal(await page.locator(`${panel} .qm-cell.claimed`).count(), 1);
}, { timeout: 240000 });

gameTest('looks bought with gems show in the next race; short gems buy nothing', async (s) => {
  const { page } = s;
  await openOnWinterDay(s);
  await page.evaluate(() => window.qm.gems(299));
  await button(page, 'Shop').click();
  await page.waitForSelector(panel);
  await look(s, 'shop-looks');
  await inPanel(page, 'Buy Aurora ship paint for 300 gems').click();
  await until(page, () => document.querySelector('#qm-toasts')?.textContent
    .includes('Not enough gems yet. Claim your daily gift and season rewards.'));
  assert.equal((await meta(page)).store.gems, 299);

  await page.evaluate(() => window.qm.gems(600));
  const shipBefore = await page.evaluate(() => window.zl.art.icons.ship);
  await inPanel(page, 'Seasons').click();
  await look(s, 'shop-seasons');
  await inPanel(page, 'Looks').click();
  // The preview: the look on the game's own ship. Cancel changes nothing; Buy is the shop's buy.
  await inPanel(page, 'Preview Aurora ship paint').click();
  await page.waitForSelector(`${panel} .qm-preview canvas`);
  const colours = () => page.locator(`${panel} .qm-preview canvas`).evaluate((c) => {
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4 * 37) seen.add(data.slice(i, i + 4).join());
    return seen.size;
  });
  await until(page, () => document.querySelector('.qm-preview canvas')?.style.width === '240px');
  assert.ok((await colours()) > 50, 'the preview is painted');
  await look(s, 'shop-preview');
  await inPanel(page, 'Cancel').click();
  await page.waitForSelector(`${panel} .qm-tabs`);
  assert.deepEqual([(await meta(page)).store.gems, (await meta(page)).store.eq], [600, {}]);
  await inPanel(page, 'Preview Aurora ship paint').click();
  await inPanel(page, 'Buy for 300 gems').click();
  await until(page, () => document.querySelector('#qm-toasts')?.textContent.includes('Aurora ship paint is yours!'));
  await inPanel(page, 'Buy Candy sky for 300 gems').click();
  await until(page, () => document.querySelector('#qm-toasts')?.textContent.includes('Candy sky is yours!'));
  assert.equal(await page.locator(`${panel} .qm-tile.using`).count(), 2);
  const state = await meta(page);
  assert.equal(state.store.gems, 0);
  assert.deepEqual(state.store.eq, { ship: 'aurora-ship', sky: 'candy-sky' });
  assert.notEqual(await page.evaluate(() => window.zl.art.icons.ship), shipBefore, 'the ship is repainted');

  await inPanel(page, 'Close').click();
  await page.locator('#ui [data-action="play"]').click();
  await until(page, () => window.zl.race && window.zl.race.t > 0.5);
  assert.equal(await page.evaluate(() => window.zl.view.skyLook), 'candy-sky');
  await s.shot('meta-race-with-looks');

  // Taking the ship paint off brings the game's own colour back.
  await page.click('#hud-pause');
  await button(page, 'Leave race').click();
  await button(page, 'Shop').click();
  await page.locator(`${panel} .qm-tile.using`).first().getByRole('button', { name: 'Using' }).click();
  assert.equal(await page.evaluate(() => window.zl.art.icons.ship), shipBefore);
}, { timeout: 120000 });

gameTest('effects: off, this season, and an owned effect', async (s) => {
  const { page } = s;
  await openOnWinterDay(s);
  assert.equal((await meta(page)).fx.kind, 'snow');
  assert.equal(await page.locator('#qm-fx').isVisible(), true);
  await button(page, 'Shop').click();
  await inPanel(page, 'Effects').click();
  await inPanel(page, 'Off').click();
  assert.equal((await meta(page)).fx.kind, 'none');
  assert.equal(await page.locator('#qm-fx').isVisible(), false);
  await inPanel(page, 'This season').click();
  assert.equal((await meta(page)).fx.kind, 'snow');

  await page.evaluate(() => window.qm.gems(250));
  await page.evaluate(() => window.qm.open('shop'));
  await inPanel(page, 'Buy Halloween effect for 250 gems').click();
  await page.waitForSelector(`${panel} .qm-tile.using`);
  assert.equal(await page.locator(`${panel} .qm-switch-part.on`).count(), 0);
  assert.equal((await meta(page)).fx.kind, 'bats', "the bought effect shows its own season's particles");
  await look(s, 'shop-effects');
  await inPanel(page, 'My key').click();
  await look(s, 'shop-key');
});

gameTest('reduced motion keeps the particles away', async (s) => {
  const { page } = s;
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await s.open('?debug');
  await page.evaluate(() => window.qm.setNow('2026-12-16'));
  const state = await meta(page);
  assert.equal(state.fx.particles, 0);
  assert.equal(await page.locator('#qm-fx').isVisible(), false);
});
