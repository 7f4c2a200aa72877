// The page boots cleanly under its content security policy, with everything it links.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { frames, gameTest, webRoot } from './harness.mjs';

gameTest('the page boots with no console error and no policy violation', async ({ page, open }) => {
  await open();
  // Let the splash run its course and the frame loop draw for a while.
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  await frames(page, 30);

  const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/]{43}='){4};/);

  // The typeface is served with the game: both weights, each as its basic file and its full one,
  // load from their hashed files.
  const fonts = await page.evaluate(async () => {
    const loaded = await Promise.all(['600 16px Fredoka', '700 16px Fredoka'].map((font) => document.fonts.load(font)));
    return loaded.map((faces) => faces.map((face) => face.status));
  });
  assert.deepEqual(fonts, [['loaded', 'loaded'], ['loaded', 'loaded']]);

  // Plain http on this machine: the offline cache stays out of the way.
  assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
});

gameTest('the manifest and the artwork it and the page name are served', async ({ page, url }) => {
  const manifest = await (await page.request.get(url('manifest.webmanifest'))).json();
  assert.equal(manifest.display, 'fullscreen');
  const images = [...manifest.icons.map((icon) => icon.src), 'favicon.svg', 'quolma-logo.svg', 'quolma-mark.svg'];
  for (const image of images) {
    const response = await page.request.get(url(image));
    assert.equal(response.status(), 200, image);
    assert.match(response.headers()['content-type'], /^image\/(png|svg\+xml)$/, image);
  }
});

// The strict policy refuses any script it does not name: every script of the build must be
// named by its digest, the boot module included.
gameTest('the policy names every script of the build by its digest', async ({ page, url }) => {
  const html = await (await page.request.get(url())).text();
  const scripts = fs.readdirSync(path.join(webRoot, 'assets')).filter((name) => name.endsWith('.js'));
  assert.ok(scripts.some((name) => name.startsWith('boot-')), scripts.join(', '));
  for (const name of scripts) {
    const body = await (await page.request.get(url('assets/' + name))).body();
    const digest = 'sha256-' + createHash('sha256').update(body).digest('base64');
    assert.ok(html.includes(`'${digest}'`), name);
  }
});

// The harness itself: an inline script must be refused by the policy and reported.
gameTest('a script the policy does not allow is refused and reported', async ({ page, url, problems }) => {
  await page.goto(url());
  const ran = await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true';
    document.body.append(script);
    return new Promise((done) => setTimeout(() => done(window.__inlineRan === true), 100));
  });
  assert.equal(ran, false);
  assert.ok(problems.some((problem) => /script-src/.test(problem)), problems.join('\n'));
}, { allowProblems: true });
