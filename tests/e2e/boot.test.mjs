// The page boots cleanly under its content security policy, with everything it links.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { gameTest } from './harness.mjs';

gameTest('the page boots with no console error and no policy violation', async ({ page, open }) => {
  await open();
  // Let the splash run its course and the frame loop draw for a while.
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  await page.evaluate(() => new Promise((done) => {
    let frames = 30;
    const tick = () => (--frames ? requestAnimationFrame(tick) : done());
    requestAnimationFrame(tick);
  }));

  const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval'( 'sha256-[A-Za-z0-9+/]{43}='){4};/);

  // The typeface is served with the game: both weights load from their hashed files.
  const fonts = await page.evaluate(async () => {
    const loaded = await Promise.all(['600 16px Fredoka', '700 16px Fredoka'].map((font) => document.fonts.load(font)));
    return loaded.map((faces) => faces.length);
  });
  assert.deepEqual(fonts, [1, 1]);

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

// The desktop host takes its policy from csp.json: its digests must be those of the served scripts.
gameTest('csp.json names every script the page loads, with its digest', async ({ page, url }) => {
  const csp = await (await page.request.get(url('csp.json'))).json();
  const html = await (await page.request.get(url())).text();
  for (const [file, digest] of Object.entries(csp.scriptHashes)) {
    const body = await (await page.request.get(url(file))).body();
    assert.equal('sha256-' + createHash('sha256').update(body).digest('base64'), digest, file);
    assert.ok(html.includes(`'${digest}'`), file);
  }
  const boot = /<script type="module" src="\.\/(assets\/boot-[0-9a-f]{8}\.js)">/.exec(html);
  assert.ok(boot && csp.scriptHashes['/' + boot[1]], 'the boot module is listed');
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
