// Frame cost of a race in a real browser: headless Chromium (software rendering) at 560 x 900,
// an autopilot race on track 9, measured after a warm-up at each device-pixel ratio asked for.
// Reports frames per second, main-thread CPU per frame, the 95th-percentile frame interval and
// the long tasks (over 50 ms), with the season's particles over the race and without them
// (--particles on,off). --scene menu measures the main menu with the demo race behind it instead.
// --ghost off,on races today's daily sprint instead of a track, without and with the ghost of an
// earlier autopilot run of it (raced once to its finish before measuring), and reports on how many of
// the measured frames the ghost stood within sight.
// --breakdown 1 adds where the main thread's time goes, by kind of work (the canvas's drawing shows
// under LayerTreeHost::DoUpdateLayers, the game's own code under FunctionCall). Several runs
// (--runs) take every choice once per run, so a changing load falls on all of them alike.
// The main-thread CPU comes twice: the browser's task time (wall clock, which other programs on a
// busy machine inflate) and, from a trace of the measured seconds, the thread's own CPU time.
// Run on demand through bench/frame-cost; it is not part of the test suite.
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import { readOptions } from './options.mjs';

const options = readOptions('frame-cost', {
  root: 'build/web',
  server: 'build/native/server/zephlark-server',
  scene: 'race', // or 'menu': the main menu over the attract demo
  track: 9,
  dpr: '1,2',
  warmup: 5,
  seconds: 10,
  runs: 1,
  full: 0, // 1: after measuring, race on to the finish and report the worst quality of the whole race
  particles: 'off,on', // the seasonal effect choice: "off", or "on" (the winter season's snow)
  width: 560,
  height: 900,
  trace: 1, // 0: no trace, no thread-time figure
  ghost: '', // "off,on": today's daily sprint without and with a ghost
  breakdown: 0, // 1: also where the main thread's time goes (a finer trace, which itself costs time)
});

// The game's own server on a port of the system's choosing; resolves with its address.
function startServer() {
  return new Promise((resolve, reject) => {
    const args = ['--root', options.root, '--data', 'build/server-data', '--host', '127.0.0.1', '--port', '0'];
    const server = spawn(options.server, args, {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`server ended (${code}) before listening`)));
    server.stdout.on('data', (chunk) => {
      const found = /http:\/\/[\d.]+:\d+/.exec(String(chunk));
      if (found) resolve({ server, address: found[0] });
    });
  });
}

// The complete events of the page's main thread in a Chromium trace, outermost first at each moment.
function mainThreadSpans(traceBuffer) {
  const events = JSON.parse(String(traceBuffer)).traceEvents;
  const main = new Set(
    events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
      .map((e) => `${e.pid}:${e.tid}`),
  );
  const spans = events.filter((e) => e.ph === 'X' && e.tdur !== undefined && main.has(`${e.pid}:${e.tid}`));
  return spans.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
}

// CPU time of the main thread: its outermost tasks' thread durations.
function mainThreadCpuMs(spans) {
  let cpu = 0;
  let end = -Infinity;
  for (const task of spans) {
    if (task.ts < end) continue; // inside a task already counted
    cpu += task.tdur;
    end = task.ts + task.dur;
  }
  return cpu / 1000;
}

// Where the main thread's time goes: each kind of event's own CPU time (less that of the events
// inside it) per frame, the largest first.
function ownCpuByName(spans, frames) {
  const byName = new Map();
  const add = (name, ms) => byName.set(name, (byName.get(name) || 0) + ms);
  const open = []; // the events around the current one, outermost first
  for (const span of spans) {
    while (open.length && span.ts >= open.at(-1).ts + open.at(-1).dur) open.pop();
    if (open.length) add(open.at(-1).name, -span.tdur / 1000);
    add(span.name, span.tdur / 1000);
    open.push(span);
  }
  return [...byName].map(([name, ms]) => [name, ms / frames]).sort((a, b) => b[1] - a[1]).slice(0, 12);
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// Today's daily sprint raced once by the autopilot: the stored ghost and save data it leaves.
async function ghostKeys(browser, address) {
  const context = await browser.newContext({ viewport: { width: options.width, height: options.height } });
  const page = await context.newPage();
  await page.goto(`${address}/?debug`);
  await page.waitForFunction(() => window.zl !== undefined, null, { timeout: 30000 });
  await page.evaluate(() => {
    window.zl.startDaily();
    window.zl.autopilot = true;
  });
  await page.waitForFunction(() => window.zl.ended, null, { timeout: 300000, polling: 1000 });
  const keys = await page.evaluate(() => ({
    'zephlark.save.v1': localStorage.getItem('zephlark.save.v1'),
    'zephlark.ghost.v1': localStorage.getItem('zephlark.ghost.v1'),
  }));
  await context.close();
  return keys;
}

async function measure(browser, address, dpr, particles, ghost) {
  const level = options.scene === 'race' ? 'quality' : 'backdropPace';  // the level that steps here
  const context = await browser.newContext({ viewport: { width: options.width, height: options.height },
                                             deviceScaleFactor: dpr });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.addInitScript((fx) => localStorage.setItem('quolma.qm.zephlark', JSON.stringify({ v: 1, fx })),
                           particles === 'on' ? 'auto' : 'off');
  if (ghost) {
    const keys = { ...ghost.keys };
    if (ghost.mode !== 'on') delete keys['zephlark.ghost.v1'];
    await page.addInitScript((keys) => {
      for (const [key, value] of Object.entries(keys)) localStorage.setItem(key, value);
    }, keys);
  }
  await page.goto(`${address}/?debug&season=winter`);
  await page.waitForFunction(() => window.zl !== undefined, null, { timeout: 30000 });
  if (options.scene === 'race') {
    await page.evaluate((track) => {
      if (track === 'daily') window.zl.startDaily();
      else window.zl.start(track);
      window.zl.autopilot = true;
    }, ghost ? 'daily' : options.track);
  }

  // Quality is sampled every frame through the whole race, warm-up included.
  await page.evaluate((level) => {
    window.__cost = { stamps: [], worstQuality: 0, recording: false, frames: 0, steps: [], longTasks: 0,
                      ghostSamples: 0, ghostInSight: 0 };
    new PerformanceObserver((list) => {
      if (window.__cost.recording) window.__cost.longTasks += list.getEntries().length;
    }).observe({ type: 'longtask' });
    const tick = (t) => {
      const cost = window.__cost;
      if (cost.recording) cost.stamps.push(t);
      if (++cost.frames % 30 === 0) {
        const ghost = cost.recording && window.zl.ghost;
        if (ghost) {  // ahead of the camera (539 units behind the ship) and within the drawn road
          const ahead = ghost.ahead;
          cost.ghostSamples += 1;
          if (ghost.state !== 'done' && ahead > -500 && ahead < window.zl.view.drawDist * 200) cost.ghostInSight += 1;
        }
        const quality = window.zl[level];
        if (quality > cost.worstQuality) cost.steps.push(`${quality} at ${(t / 1000).toFixed(1)} s`);
        cost.worstQuality = Math.max(cost.worstQuality, quality);
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, level);
  await page.waitForTimeout(options.warmup * 1000);

  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskTime = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  if (options.trace) {
    const categories = ['devtools.timeline', 'toplevel'];
    if (options.breakdown) categories.push('disabled-by-default-devtools.timeline', 'blink', 'cc', 'gpu', 'skia');
    await browser.startTracing(page, { categories });
  }
  const before = await taskTime();
  const measuredFrom = await page.evaluate(() => {
    window.__cost.recording = true;
    return performance.now() / 1000;
  });
  await page.waitForTimeout(options.seconds * 1000);
  await page.evaluate(() => {
    window.__cost.recording = false;
  });
  const after = await taskTime();
  const spans = options.trace ? mainThreadSpans(await browser.stopTracing()) : null;
  const threadCpuMs = spans ? mainThreadCpuMs(spans) : NaN;
  if (options.full) {
    await page.waitForFunction(() => window.zl.ended || !window.zl.race || window.zl.race.state === 'done', null, {
      timeout: 300000,
      polling: 1000,
    });
  }
  const result = await page.evaluate((level) => ({
    stamps: window.__cost.stamps,
    longTasks: window.__cost.longTasks,
    worstQuality: Math.max(window.__cost.worstQuality, window.zl[level]),
    steps: window.__cost.steps,
    quality: window.zl[level],
    dpr: window.zl.dpr,
    state: window.zl.race && window.zl.race.state,
    particles: window.qm ? window.qm.debug().fx.particles : 0,
    ghostInSight: window.__cost.ghostSamples ? window.__cost.ghostInSight / window.__cost.ghostSamples : null,
  }), level);
  await context.close();

  const stamps = result.stamps;
  const intervals = stamps.slice(1).map((t, k) => t - stamps[k]);
  const frames = intervals.length;
  const elapsed = (stamps[stamps.length - 1] - stamps[0]) / 1000;
  return {
    dpr,
    particles: result.particles,
    fps: frames / elapsed,
    cpuPerFrameMs: ((after - before) * 1000) / frames,
    threadCpuPerFrameMs: threadCpuMs / frames,
    breakdown: spans && options.breakdown ? ownCpuByName(spans, frames) : null,
    p95IntervalMs: percentile(intervals, 0.95),
    longTasks: result.longTasks,
    worstQuality: result.worstQuality,
    steps: result.steps,
    surfaceDpr: result.dpr,
    raceState: result.state,
    ghostInSight: result.ghostInSight,
    measuredFrom,
    errors,
  };
}

const { server, address } = await startServer();
let browser;
try {
  // A fresh temporary profile for each launch.
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  const keys = options.ghost ? await ghostKeys(browser, address) : null;
  const ghostModes = options.ghost ? String(options.ghost).split(',') : [''];
  for (const dpr of String(options.dpr).split(',').map(Number)) {
    // Runs outermost: each run measures every choice once, so a change of the machine's load
    // between runs falls on all choices alike.
    for (let run = 0; run < options.runs; ++run) for (const particles of String(options.particles).split(',')) for (const mode of ghostModes) {
      const r = await measure(browser, address, dpr, particles, keys && { keys, mode });
      console.log(
        (mode ? `daily sprint, ghost ${mode}` + (r.ghostInSight === null ? '' : ` (in sight ${(100 * r.ghostInSight).toFixed(0)} % of samples)`) + ': ' : '') +
        `${options.width} x ${options.height} dpr ${r.dpr}, ${r.particles} particles: ${r.fps.toFixed(1)} fps, main-thread CPU ${r.cpuPerFrameMs.toFixed(2)} ms/frame` +
          (options.trace ? ` (thread time ${r.threadCpuPerFrameMs.toFixed(2)})` : '') + ', ' +
          `p95 interval ${r.p95IntervalMs.toFixed(1)} ms, ${r.longTasks} long tasks, quality ${r.worstQuality} at worst ` +
          `(surface dpr ${r.surfaceDpr}), ` + (options.scene === 'race' ? `race ${r.raceState}` : 'menu') +
          (r.steps.length ? `, quality steps: ${r.steps.join(', ')} (page time; measuring began ${r.measuredFrom.toFixed(1)} s)` : '') +
          (r.errors.length ? `, page errors: ${r.errors.join('; ')}` : ''),
      );
      if (r.breakdown) console.log('  ' + r.breakdown.map(([name, ms]) => `${name} ${ms.toFixed(2)}`).join(', '));
    }
  }
} finally {
  await browser?.close();
  server.kill();
}
