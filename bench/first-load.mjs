// A first visit of the main menu in headless Chromium: every file the page fetches with the bytes
// that crossed the wire (body as sent, compressed where the server compressed it) beside its plain
// size, their total, and the times from the start of navigation to the first contentful paint, the
// game's first drawn frame, the menu's buttons and the splash letting input through (medians of
// --runs fresh profiles). Nothing is cached between runs; the offline worker is not registered on
// the loopback address, so the figures are what the page itself asks for.
// Run on demand through bench/first-load; it is not part of the test suite.
import path from 'node:path';
import { launchChromium, startServer } from '../tests/e2e/local.mjs';
import { readOptions } from './options.mjs';

// --server is taken by bench/first-load, which hands it to tests/e2e/local.mjs as ZL_SERVER.
const options = readOptions('first-load', { root: 'build/web', server: '', runs: 5, width: 560, height: 900, dpr: 1, settle: 1000 });

// Stamps the moments the page reaches, in its own time (ms since navigation began).
function stampMoments() {
  const moments = { firstFrame: null, menu: null, input: null };
  window.__firstLoad = moments;
  const now = () => performance.now();
  // The first drawing on the game's surface (off-screen pictures drawn at boot do not count).
  for (const name of ['fillRect', 'drawImage', 'fill']) {
    const draw = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      if (moments.firstFrame === null && this.canvas.id === 'game') moments.firstFrame = now();
      return draw.apply(this, args);
    };
  }
  let splashSeen = false;
  new MutationObserver(() => {
    if (moments.menu === null && document.querySelector('#ui:not([hidden]) button')) moments.menu = now();
    const splash = document.getElementById('splash');
    splashSeen ||= splash !== null;
    if (moments.input === null && splashSeen && (!splash || splash.classList.contains('out'))) moments.input = now();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'hidden'] });
}

async function visit(browser, address) {
  const context = await browser.newContext({ viewport: { width: options.width, height: options.height },
                                             deviceScaleFactor: options.dpr });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript(stampMoments);
  await page.goto(`${address}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__firstLoad.input !== null && window.__firstLoad.firstFrame !== null,
                             null, { timeout: 30000, polling: 50 });
  await page.waitForLoadState('networkidle');
  await page.waitForTimeout(options.settle);  // fonts and late requests (the hello, the seasons)
  const result = await page.evaluate(() => ({
    moments: window.__firstLoad,
    paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
    files: [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .map((e) => ({ name: e.name, sent: e.encodedBodySize, plain: e.decodedBodySize, wire: e.transferSize })),
  }));
  await context.close();
  return { ...result, errors };
}

const median = (values) => {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};

const server = await startServer(path.resolve(options.root));
const browser = await launchChromium();
try {
  const runs = [];
  for (let run = 0; run < options.runs; ++run) runs.push(await visit(browser, server.url));

  const first = runs[0];
  const width = Math.max(...first.files.map((f) => new URL(f.name).pathname.length));
  console.log(`First load of ${options.root} at ${options.width} x ${options.height}, dpr ${options.dpr}:`);
  console.log(`${'file'.padEnd(width)}  ${'sent'.padStart(9)}  ${'plain'.padStart(9)}`);
  const total = { sent: 0, plain: 0, wire: 0 };
  for (const file of first.files) {
    console.log(`${new URL(file.name).pathname.padEnd(width)}  ${String(file.sent).padStart(9)}  ${String(file.plain).padStart(9)}`);
    for (const key of Object.keys(total)) total[key] += file[key];
  }
  console.log(`${'total'.padEnd(width)}  ${String(total.sent).padStart(9)}  ${String(total.plain).padStart(9)}` +
              `   (${first.files.length} files; ${total.wire} bytes with headers)`);
  const figure = (pick) => {
    const values = runs.map(pick);
    return `${median(values).toFixed(0)} ms (${values.map((v) => (v === null ? '-' : v.toFixed(0))).join(', ')})`;
  };
  console.log(`Medians of ${runs.length} fresh visits, from the start of navigation:`);
  console.log(`  first contentful paint  ${figure((r) => r.paint)}`);
  console.log(`  first drawn frame       ${figure((r) => r.moments.firstFrame)}`);
  console.log(`  menu shown              ${figure((r) => r.moments.menu)}`);
  console.log(`  takes input (splash)    ${figure((r) => r.moments.input)}`);
  const errors = runs.flatMap((r) => r.errors);
  if (errors.length) console.log(`Page errors: ${errors.join('; ')}`);
} finally {
  await browser.close();
  server.stop();
}
