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
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import AxeBuilder from '@axe-core/playwright';
import { launchChromium, startServer, webRoot } from './local.mjs';

export { startServer, webRoot };

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const artifacts = process.env.ZL_E2E_ARTIFACTS || path.join(repo, 'build/e2e-artifacts');

// Host names the browser resolves to this machine, so that a page can be served under the game
// server's own name (set before the file's first test).
const loopbackNames = [];
export function resolveToLoopback(...names) {
  loopbackNames.push(...names);
}

let shared;  // { server, browser }, started by the first test of a file
async function environment() {
  shared ??= (async () => {
    const server = await startServer();
    const browser = await launchChromium(loopbackNames);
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

// Waits until the page has drawn n more display frames.
export const frames = (page, n = 3) => page.evaluate((count) => new Promise((done) => {
  const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : done());
  step(count);
}), n);

// The autopilot drives the race under way to its finish at once (the very ticks a race in real
// time runs); the results follow after their usual pause.
export async function autopilotToResults(page) {
  await page.evaluate(() => {
    window.zl.autopilot = true;
    window.zl.fastForward(600);
  });
  await page.waitForSelector('#ui .results', { timeout: 15000 });
}

// axe runs in the page itself, put there once per document. The library's own run merges the
// results of every frame in a blank page of its own and injects axe afresh on every call: about a
// second each time on this machine, against a tenth of that here. A page with frames (the game has
// none) still goes through it.
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function axeViolations(page, selector) {
  // At rest: while a screen or dialog still fades in, its texts show paler than they are, and the
  // contrast rule would count that against them. Looping animations never end and do not count.
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running' ||
                                                                        a.effect?.getComputedTiming().iterations === Infinity),
                             null, { timeout: 5000, polling: 50 }).catch(() => {});
  if (page.frames().length > 1) {
    const axe = new AxeBuilder({ page });
    if (selector) axe.include(selector);
    return (await axe.analyze()).violations;
  }
  if (!(await page.evaluate(() => typeof window.axe?.run === 'function'))) await page.evaluate(axeSource);
  return page.evaluate((selector) => window.axe.run(selector ? { include: [selector] } : document,
                                                    { resultTypes: ['violations'] }).then((r) => r.violations), selector);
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

  const devices = [];
  const session = {
    page,
    context,
    problems,
    // The page's address on the test server; host: another name for it (see resolveToLoopback).
    url: (suffix = '', host = '') => (host ? server.url.replace('127.0.0.1', host) : server.url) + '/' +
      suffix.replace(/^\//, ''),
    stopServer: () => server.stop(),  // for offline tests; later tests of the file have no server
    // Another device: a fresh context and page of its own, closed with the test.
    device: async () => {
      const other = await openSession(viewport, dailyPrompt);
      devices.push(other);
      return other;
    },
    devices,
    // Loads the page and waits until the game has shown its first screen.
    async open(suffix = '', host = '') {
      await page.goto(session.url(suffix, host));
      await page.waitForSelector('#ui:not([hidden])', { timeout: 15000 });
    },
    // The serious and critical accessibility violations on the page as it stands (or in the
    // part that `selector` names), as "rule: elements" texts; an empty list is a pass.
    async accessibilityProblems(selector) {
      const violations = await axeViolations(page, selector);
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
// stopServer, device }. It fails when the body throws or when the page reported any problem (unless
// allowProblems is set). With dailyPrompt the seasonal layer runs as for a player, outside its
// debug mode: its daily gift may open by itself 1.9 s after the start. `timeout` only guards
// against a test that hangs: a busy 2-core machine runs a browser test at half its usual pace, so
// the default is twice the longest a plain test takes there.
export function gameTest(name, body, { width = 560, height = 900, dpr = 1, allowProblems = false, timeout = 120000,
                                       dailyPrompt = false } = {}) {
  test(name, { timeout }, async () => {
    fs.rmSync(path.join(artifacts, fileName(`failed-${name}`) + '.png'), { force: true });  // from an older run
    const session = await openSession({ width, height, dpr }, dailyPrompt);
    const problems = () => [session, ...session.devices].flatMap((s) => s.problems);
    try {
      await body(session);
      if (!allowProblems) assert.deepEqual(problems(), [], 'the page reported problems');
    } catch (error) {
      await session.shot(`failed-${name}`).catch(() => {});
      if (problems().length && error instanceof Error)
        error.message += '\nthe page reported:\n  ' + problems().join('\n  ');
      throw error;
    } finally {
      for (const device of session.devices) await device.context.close();
      await session.context.close();
    }
  });
}
