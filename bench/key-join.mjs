// How long a player waits after "Use my key": from the click to the welcome toast, against the
// game server on this machine, in headless Chromium. One device makes a key (with gems, a bought
// look and season points); each run is a fresh second device that types it. Prints each run and
// the median. Run on demand (node bench/key-join.mjs [--runs 5]); it is not part of the tests.
import { launchChromium, startServer } from '../tests/e2e/local.mjs';

const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 5;
const panel = '#qm-root:not([hidden]) .qm-panel';
const inPanel = (page, name) => page.locator(panel).getByRole('button', { name, exact: true });

async function keyTab(browser, address) {
  const context = await browser.newContext({ viewport: { width: 560, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${address}/?debug`);
  await page.waitForSelector('#ui:not([hidden])');
  await page.evaluate(() => window.qm.setNow('2026-12-16'));
  await page.evaluate(() => window.qm.open('shop'));
  await inPanel(page, 'My key').click();
  return { context, page };
}

const server = await startServer();
const browser = await launchChromium();
try {
  const maker = await keyTab(browser, server.url);
  await maker.page.evaluate(() => { window.qm.gems(400); window.qm.points(30); });
  await inPanel(maker.page, 'Get my quolma key').click();
  const key = await maker.page.locator('#qm-keytext').innerText();
  await maker.page.waitForFunction(() => window.qm.debug().store.synced);

  const times = [];
  for (let run = 0; run < runs; run++) {
    const { context, page } = await keyTab(browser, server.url);
    await page.locator('#qm-keyin').fill(key);
    // Measured in the page: the click's moment to the toast's arrival in the toast column.
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const column = () => document.getElementById('qm-toasts');
      let start = 0;
      const watch = new MutationObserver(() => {
        if (!column()?.textContent.includes('Welcome back!')) return;
        watch.disconnect();
        resolve(performance.now() - start);
      });
      watch.observe(document.body, { childList: true, subtree: true, characterData: true });
      start = performance.now();
      document.querySelector('[data-qm-action="usekey"]').click();
    }));
    times.push(ms);
    console.log(`run ${run + 1}: ${ms.toFixed(1)} ms`);
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`"Use my key" to the welcome toast, median of ${runs}: ${times[Math.floor(runs / 2)].toFixed(1)} ms`);
} finally {
  await browser.close();
  server.stop();
}
