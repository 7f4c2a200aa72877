// The browser-test harness: serves the web build with zephlark-server on a free port, drives
// Debian's chromium headless through playwright-core, and fails a test on any console error,
// uncaught page error, content-policy violation or failed request of the page.
//
// A test file needs only:
//   import { gameTest } from './harness.mjs';
//   gameTest('what the player sees', async ({ page, open, shot, accessibilityProblems }) => {
//     await open('?debug');              // loads the page (with a query) and waits for the menu
//     ...                                 // drive it with page.click, page.evaluate(() => zl...)
//     await until(page, () => zl.race);   // waits for a condition in the page
//     await shot('region-1');             // keeps a screenshot under build/e2e-artifacts/
//     assert.deepEqual(await accessibilityProblems(), []);   // axe: no serious or critical issue
//   });
// Every test gets a fresh browser context (its own storage); one server and one browser serve
// all tests of a file. A failing test leaves a screenshot in build/e2e-artifacts/.
// Environment: ZL_SERVER (the server binary), ZL_WEB_ROOT (the web build), ZL_E2E_ARTIFACTS.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import AxeBuilder from '@axe-core/playwright';
import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const serverBinary = process.env.ZL_SERVER || path.join(repo, 'build/native/server/zephlark-server');
export const webRoot = process.env.ZL_WEB_ROOT || path.join(repo, 'build/web');
export const artifacts = process.env.ZL_E2E_ARTIFACTS || path.join(repo, 'build/e2e-artifacts');

// Chromium must not reach out to any network of its own: this machine has none.
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync', '--no-first-run'];

// Starts zephlark-server on a free port, with a data folder (accounts, seasons document) of its
// own that goes with it; resolves with its address once it listens.
export function startServer(root = webRoot) {
  if (!fs.existsSync(path.join(root, 'index.html')))
    throw new Error(`no web build in ${root}: run make web first`);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'zl-e2e-data-'));
  const child = spawn(serverBinary, ['--root', root, '--data', data, '--host', '127.0.0.1', '--port', '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  child.on('exit', () => fs.rmSync(data, { recursive: true, force: true }));
  process.on('exit', () => child.kill());  // also when the test process ends early
  return new Promise((resolve, reject) => {
    let said = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`zephlark-server ended (${code}) before listening: ${said}`)));
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const address = /at (http:\/\/\S+?)\/?\s/.exec(said);
      if (address) resolve({ url: address[1], stop: () => child.kill() });
    });
  });
}

let shared;  // { server, browser }, started by the first test of a file
async function environment() {
  shared ??= (async () => {
    const server = await startServer();
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
    return { server, browser };
  })();
  return shared;
}
after(async () => {
  if (!shared) return;
  const { server, browser } = await shared;
  await browser.close();
  server.stop();
});

// Waits until fn (run in the page) gives a truthy value; returns that value.
export async function until(page, fn, arg, timeout = 30000) {
  const handle = await page.waitForFunction(fn, arg, { timeout, polling: 100 });
  return handle.jsonValue();
}

const fileName = (text) => text.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase();

// A fresh context and page that records everything that went wrong in the page.
// dailyPrompt false: a stored "*.debug" key puts the seasonal layer in its debug mode, in which
// the daily gift does not open by itself over the screens a test clicks through.
async function openSession(viewport, dailyPrompt) {
  const { server, browser } = await environment();
  const context = await browser.newContext({ viewport: { width: viewport.width, height: viewport.height },
                                             deviceScaleFactor: viewport.dpr });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => {
    const reason = request.failure()?.errorText ?? '';
    // A load cut short by the page's own navigation (a reload) is not a fault of the page.
    if (reason !== 'net::ERR_ABORTED') problems.push(`request failed: ${request.url()} ${reason}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  // Policy violations are also reported as console errors; this catches the ones that are not.
  await page.exposeFunction('__zlViolation', (text) => problems.push(`policy: ${text}`));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) =>
      window.__zlViolation(`${event.effectiveDirective} refused ${event.blockedURI || 'inline code'}`));
  });

  if (!dailyPrompt)
    await page.addInitScript(() => {
      try {
        localStorage.setItem('quolma.e2e.debug', '1');
      } catch (e) {
        // a test of a broken storage
      }
    });

  const session = {
    page,
    context,
    problems,
    url: (suffix = '') => server.url + '/' + suffix.replace(/^\//, ''),
    stopServer: () => server.stop(),  // for offline tests; later tests of the file have no server
    // Loads the page and waits until the game has shown its first screen.
    async open(suffix = '') {
      await page.goto(session.url(suffix));
      await page.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
    },
    // The serious and critical accessibility violations on the page as it stands (or in the
    // part that `selector` names), as "rule: elements" texts; an empty list is a pass.
    async accessibilityProblems(selector) {
      const axe = new AxeBuilder({ page });
      if (selector) axe.include(selector);
      const { violations } = await axe.analyze();
      return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.map((node) => node.target.join(' ')).join(', ')}`);
    },
    async shot(name) {
      fs.mkdirSync(artifacts, { recursive: true });
      await page.screenshot({ path: path.join(artifacts, fileName(name) + '.png') });
    },
  };
  return session;
}

// A browser test: `body` gets { page, context, problems, url, open, shot, accessibilityProblems,
// stopServer }. It fails when the body throws or when the page reported any problem (unless
// allowProblems is set). With dailyPrompt the seasonal layer runs as for a player, outside its
// debug mode: its daily gift may open by itself 1.9 s after the start.
export function gameTest(name, body, { width = 560, height = 900, dpr = 1, allowProblems = false, timeout = 60000,
                                       dailyPrompt = false } = {}) {
  test(name, { timeout }, async () => {
    fs.rmSync(path.join(artifacts, fileName(`failed-${name}`) + '.png'), { force: true });  // from an older run
    const session = await openSession({ width, height, dpr }, dailyPrompt);
    try {
      await body(session);
      if (!allowProblems) assert.deepEqual(session.problems, [], 'the page reported problems');
    } catch (error) {
      await session.shot(`failed-${name}`).catch(() => {});
      if (session.problems.length && error instanceof Error)
        error.message += '\nthe page reported:\n  ' + session.problems.join('\n  ');
      throw error;
    } finally {
      await session.context.close();
    }
  });
}
