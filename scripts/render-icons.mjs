#!/usr/bin/env node
// Renders the application icon (assets/art/app-icon.svg) to the two PNG sizes the manifest
// lists, with Debian's chromium. Run by hand after changing the artwork; the PNGs are kept
// in assets/ so that building needs no browser.
//   node scripts/render-icons.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const assets = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'assets');
const svg = fs.readFileSync(path.join(assets, 'art', 'app-icon.svg'), 'utf8');
// Each size is drawn by rewriting the size on the artwork's root element, its first tag.
const ownSize = 'width="512" height="512"';
if (!svg.slice(0, svg.indexOf('>')).includes(ownSize))
  throw new Error(`render-icons: app-icon.svg's root element must say ${ownSize}`);
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zl-icons-'));
const context = await chromium.launchPersistentContext(userDataDir, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run'],
});
try {
  const page = await context.newPage();
  for (const size of [192, 512]) {
    await page.setViewportSize({ width: size, height: size });
    const sized = svg.replace(ownSize, `width="${size}" height="${size}"`);
    await page.setContent(`<body style="margin:0">${sized}</body>`);
    await page.screenshot({ path: path.join(assets, `icon-${size}.png`), clip: { x: 0, y: 0, width: size, height: size } });
  }
} finally {
  await context.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
