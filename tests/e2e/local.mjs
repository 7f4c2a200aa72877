// What the browser tests and the browser figures share: zephlark-server (the web build and the
// game server's API on one loopback origin, a free port, a data folder of its own) and Debian's
// chromium, launched headless with nothing of its own reaching out.
// Environment: ZL_SERVER (the server binary), ZL_WEB_ROOT (the web build).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const serverBinary = process.env.ZL_SERVER || path.join(repo, 'build/native/server/zephlark-server');
export const webRoot = process.env.ZL_WEB_ROOT || path.join(repo, 'build/web');

// A seasons document no newer than the game's own: the server has one, and the game keeps its own.
const OLD_SEASONS = JSON.stringify({ v: 1, updated: '2000-01-01', seasons: [] });

// Starts the server; the data folder (accounts, seasons document) goes with it. Resolves with its
// address once it listens.
export function startServer(root = webRoot, seasons = OLD_SEASONS) {
  if (!fs.existsSync(path.join(root, 'index.html')))
    throw new Error(`no web build in ${root}: run make web first`);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'zl-e2e-data-'));
  fs.writeFileSync(path.join(data, 'seasons.json'), seasons);
  // Every test file races many daily sprints from one address: far more runs a minute than a player sends.
  const child = spawn(serverBinary, ['--root', root, '--data', data, '--host', '127.0.0.1', '--port', '0',
                                     '--daily-runs-per-minute', '1000'],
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

// Chromium must not reach out to any network of its own: this machine has none. loopbackNames:
// host names resolved to this machine, so that a page can be served under the game server's name.
export function launchChromium(loopbackNames = []) {
  const args = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run'];
  if (loopbackNames.length)
    args.push(`--host-resolver-rules=${loopbackNames.map((name) => `MAP ${name} 127.0.0.1`).join(', ')}`);
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
}
