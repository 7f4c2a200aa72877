// Lighthouse's four scores and total blocking time for the main menu, served by zephlark-server on
// the loopback address, with the mobile and the desktop presets, in Debian's chromium (never a
// downloaded browser). Audits that lose points are listed under each preset. The full reports go
// to build/lighthouse/. Run through bench/lighthouse-scores, which installs this folder's packages
// from its lockfile on first use; the game's own install never needs them.
import fs from 'node:fs';
import path from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { startServer } from '../../tests/e2e/local.mjs';
import { readOptions } from '../options.mjs';

// --server is taken by bench/lighthouse-scores, which hands it to tests/e2e/local.mjs as ZL_SERVER.
const options = readOptions('lighthouse-scores', { root: 'build/web', server: '', presets: 'mobile,desktop', out: 'build/lighthouse' });
const configs = { mobile: undefined, desktop: desktopConfig };

const server = await startServer(path.resolve(options.root));
const chrome = await chromeLauncher.launch({
  chromePath: process.env.CHROME_PATH || '/usr/bin/chromium',
  chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  fs.mkdirSync(options.out, { recursive: true });
  for (const preset of options.presets.split(',')) {
    if (!(preset in configs)) throw new Error(`lighthouse-scores: no preset ${preset}`);
    const { lhr, report } = await lighthouse(`${server.url}/`, { port: chrome.port, output: 'json', logLevel: 'error' },
                                             configs[preset]);
    fs.writeFileSync(path.join(options.out, `${preset}.json`), report);
    const scores = Object.values(lhr.categories).map((c) => `${c.title} ${Math.round(c.score * 100)}`).join(', ');
    const tbt = lhr.audits['total-blocking-time'].numericValue;
    const fcp = lhr.audits['first-contentful-paint'].numericValue;
    const lcp = lhr.audits['largest-contentful-paint'].numericValue;
    console.log(`${preset}: ${scores}; total blocking time ${tbt.toFixed(0)} ms, ` +
                `first contentful paint ${fcp.toFixed(0)} ms, largest contentful paint ${lcp.toFixed(0)} ms`);
    const weak = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== 'informative' &&
                     a.scoreDisplayMode !== 'notApplicable' && a.scoreDisplayMode !== 'manual')
      .map((a) => `${a.id} (${a.displayValue || a.score})`);
    if (weak.length) console.log(`  below 90: ${weak.join(', ')}`);
    if (lhr.runtimeError) console.log(`  runtime error: ${lhr.runtimeError.message}`);
  }
} finally {
  await chrome.kill();
  server.stop();
}
