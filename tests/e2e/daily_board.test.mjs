// The daily sprint's world board against the real server: two players race today's sprint and
// each sees the right rank, the board lists both, the slower one races the leader's ghost with
// the gap in the HUD; and a run made while the server cannot be reached waits on the device and
// goes at the next start.
import assert from 'node:assert/strict';
import { autopilotToResults, gameTest, until } from './harness.mjs';

// Today's sprint on the autopilot (a run the server verifies like any other) to its results;
// gives the finish time once the rank line has its answer. The autopilot may drive two runs alike
// to the tick, and the board refuses a copy of another player's inputs: `lean` (a steering key)
// is held for the first second after the countdown, which makes the run this device's own.
async function sprint(page, lean) {
  await page.evaluate(() => window.zl.startDaily());
  if (lean) {
    await page.evaluate(() => { window.zl.autopilot = false; });
    await page.keyboard.down(lean);
    await page.evaluate(() => window.zl.fastForward(4));
    await page.keyboard.up(lean);
  }
  await autopilotToResults(page);
  await until(page, () => document.getElementById('daily-rank')?.textContent !== 'Checking your run…');
  return page.evaluate(() => window.zl.save.daily.best);
}
const rankLine = (page) => page.textContent('#daily-rank');
const boardShows = (page, pattern) =>
  until(page, (source) => new RegExp(source).test(document.querySelector('#ui [data-screen=board]')?.textContent ?? ''),
        pattern.source);

gameTest('two players race today\'s sprint, see their ranks, and one races the other\'s ghost', async (s) => {
  const { page, open } = s;
  await open('?debug');
  const first = await sprint(page);
  assert.equal(await rankLine(page), '#1 of 1 today · top 100 %');

  const other = await s.device();
  await other.open('?debug');
  const second = await sprint(other.page, 'ArrowLeft');
  const secondRank = second <= first ? 1 : 2;  // equal times share a rank
  assert.equal(await rankLine(other.page), `#${secondRank} of 2 today · top ${secondRank * 50} %`);

  // The slower player's board: both runs, its own row marked, and the leader's ghost to race.
  const [slower, leaderTime] = second <= first ? [page, second] : [other.page, first];
  const slowerSession = slower === page ? s : other;
  await slowerSession.shot('daily-results-rank');
  await slower.click('#ui [data-action=board]');
  await boardShows(slower, /#2 of 2 today · top 100 %/);
  assert.equal(await slower.locator('#ui .board-table tbody tr').count(), 2);
  assert.match(await slower.textContent('#ui .board-table tr.mine'), /^#2\s*\d:\d\d\.\d\d/);
  assert.equal(await slower.evaluate(() => document.activeElement.textContent), 'Race the leader');
  assert.deepEqual(await slowerSession.accessibilityProblems('#ui'), []);
  await slowerSession.shot('daily-board-560x900');
  await slower.setViewportSize({ width: 360, height: 520 });
  await slowerSession.shot('daily-board-360x520');
  await slower.keyboard.press('Escape');  // back to the results it came from
  await slower.waitForSelector('#ui [data-screen=results] #daily-rank');
  await slowerSession.shot('daily-results-360x520');
  await slower.setViewportSize({ width: 560, height: 900 });

  await slower.click('#ui [data-action=board]');
  await boardShows(slower, /Race the leader/);
  await slower.click('#ui [data-action=race-ghost][data-arg=leader]');
  assert.equal(await slower.evaluate(() => window.zl.ghost.time), leaderTime);
  await slower.evaluate(() => {
    window.zl.autopilot = false;
    window.zl.fastForward(8);  // past the countdown: the player, not steering, falls behind
  });
  await until(slower, () => /^[+−]\d+\.\d\d$/.test(document.getElementById('hud-gap-time').textContent));
  assert.equal(await slower.isVisible('#hud-gap'), true);
  await slowerSession.shot('daily-race-the-leader');
}, { timeout: 120000 });

gameTest('a run made while the server cannot be reached waits and goes at the next start', async (s) => {
  const { page, open } = s;
  await page.route('**/api/daily', (route) => route.abort('connectionrefused'));
  await open('?debug');
  const best = await sprint(page, 'ArrowRight');  // not a copy of the runs above
  assert.equal(await rankLine(page), 'Board offline');
  const unsent = () => page.evaluate(() => JSON.parse(localStorage.getItem('zephlark.daily.unsent.v1')));
  assert.deepEqual((await unsent()).runs.map((run) => run.time), [best]);

  await page.unroute('**/api/daily');
  await open('?debug');
  await until(page, () => localStorage.getItem('zephlark.daily.unsent.v1') === null);
  await page.click('#ui [data-screen=menu] [data-action=board]');
  await boardShows(page, /#\d+ of \d+ today · top \d+ %/);

  // The page met the refused sends (the browser logs each), and nothing else.
  const refused = /^request failed: \S*\/api\/daily net::ERR_CONNECTION_REFUSED$/;
  assert.ok(s.problems.some((p) => refused.test(p)), s.problems.join('\n'));
  for (const problem of s.problems) assert.match(problem, new RegExp(`${refused.source}|^console: Failed to load resource: `));
}, { allowProblems: true });
