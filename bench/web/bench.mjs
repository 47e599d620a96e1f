#!/usr/bin/env node
// The web app in headless Chromium as a phone, served by the stand-in (bench/web/run.sh starts
// it): load → first splash frame, the 10,000-shop reply → first frame with rows, and the CPU of
// a frame while a finger drags that list. Prints one line per figure.
//
// The page is not changed for this. A frame is the page's requestAnimationFrame callback; the
// harness wraps requestAnimationFrame before the page's script runs, times each callback and
// then reads one pixel of each of the page's canvases, which makes the browser draw the frame's canvas
// commands there and then, so a frame's time holds the app's work and the canvas's drawing.
// Only frames that drew on a canvas count.
// The first splash frame is the first frame whose canvas shows the logo's blue; the first frame
// with rows is the first one after the reply whose canvas differs from the one before it.
import fs from 'node:fs';
import path from 'node:path';
import { countOption, parseOptions } from '../../tests/web/options.mjs';
import { homeTrusting, launchPhone } from '../../tests/web/phone.mjs';

const usage = `usage: bench.mjs --origin URL --ca FILE --work DIR --reply FILE --picture FILE [--runs N] [--frames N]

  --origin URL    where the stand-in serves the app (https://localhost:PORT), a tour at /tour/list.tour
  --ca FILE       the stand-in's CA certificate
  --work DIR      Chromium's HOME and profiles
  --reply FILE    the myshoplist reply to answer with (orvani-bench-tableview --prepare)
  --picture FILE  the picture every shop shows
  --runs N        cold loads (default 5); --frames N: dragging frames (default 300)
  --profile FILE  writes the renderer's CPU profile of the drag to FILE (.cpuprofile, for
                  DevTools) and prints the functions that took the most of it
`;

function parse(argv) {
  const names = { '--origin': 'origin', '--ca': 'ca', '--work': 'work', '--reply': 'reply', '--picture': 'picture',
                  '--runs': 'runs', '--frames': 'frames', '--profile': 'profile' };
  const how = { program: 'bench.mjs', usage };
  const options = parseOptions(argv, { ...how, names, defaults: { runs: 5, frames: 300 },
                                       needed: ['--origin', '--ca', '--work', '--reply', '--picture'] });
  options.runs = countOption(options, 'runs', 1, how);
  options.frames = countOption(options, 'frames', 1, how);
  return options;
}

// Runs in the page before its own script.
function instrument() {
  const frames = [];
  const state = { frames, firstLogoAt: null, watchFrom: null, changedAt: null, before: null };
  globalThis.__bench = state;
  const sample = document.createElement('canvas');
  sample.width = 41;
  sample.height = 91;
  const sampleContext = sample.getContext('2d', { willReadFrequently: true });
  const look = (canvas) => {
    sampleContext.drawImage(canvas, 0, 0, sample.width, sample.height);
    return sampleContext.getImageData(0, 0, sample.width, sample.height).data;
  };
  // Canvas calls are counted, so that a frame that drew nothing (the app had nothing to show)
  // is told apart from one that drew.
  let calls = 0;
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ['fillRect', 'clearRect', 'drawImage', 'fillText', 'strokeText', 'fill', 'stroke', 'putImageData']) {
    const original = proto[name];
    proto[name] = function (...args) {
      ++calls;
      return original.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  // The harness's own waits for a frame go round the timing.
  globalThis.__benchNextFrame = () => new Promise((resolve) => raf(() => resolve()));
  window.requestAnimationFrame = (callback) => raf((time) => {
    const start = performance.now();
    const callsBefore = calls;
    callback(time);
    const called = performance.now();
    const canvas = document.getElementById('screen');
    const context = canvas && canvas.width ? canvas.getContext('2d') : null;
    // Every canvas of the page: a scrolled list's window is painted on a layer of its own.
    for (const drawn of document.getElementsByTagName('canvas'))
      if (drawn.width && drawn.isConnected) drawn.getContext('2d').getImageData(0, 0, 1, 1);
    const end = performance.now();
    if (calls === callsBefore) return;
    frames.push({ all: end - start, app: called - start });
    if (!context) return;
    if (state.firstLogoAt === null) {
      const pixels = look(canvas);
      for (let i = 0; i < pixels.length; i += 4) {
        // The logo's tile: a strong blue (0, 173, 239 and its gradient).
        if (pixels[i] < 90 && pixels[i + 1] > 130 && pixels[i + 2] > 200) {
          state.firstLogoAt = end;
          break;
        }
      }
    }
    if (state.watchFrom !== null && state.changedAt === null) {
      const pixels = look(canvas);
      if (state.before === null) {
        state.before = pixels;
      } else {
        let differing = 0;
        for (let i = 0; i < pixels.length; i += 4)
          if (Math.abs(pixels[i] - state.before[i]) + Math.abs(pixels[i + 1] - state.before[i + 1]) + Math.abs(pixels[i + 2] - state.before[i + 2]) > 30)
            ++differing;
        if (differing > pixels.length / 4 / 50) state.changedAt = end;
        state.before = pixels;
      }
    }
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)] : NaN;
};
const ms = (value) => `${value.toFixed(1)} ms`;

// The functions with the most time of their own in a CPU profile, idle time aside.
function printProfile(profile) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const gaps = profile.timeDeltas;
  let total = 0;
  profile.samples.forEach((id, i) => {
    const { callFrame } = byId.get(id);
    if (callFrame.functionName === '(idle)') return;
    const name = `${callFrame.functionName || '(anonymous)'} ${path.basename(callFrame.url)}:${callFrame.lineNumber + 1}`;
    const took = (gaps[i + 1] ?? 0) / 1000;
    self.set(name, (self.get(name) ?? 0) + took);
    total += took;
  });
  console.log(`drag profile: ${ms(total)} busy; the most by function (self time):`);
  for (const [name, took] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15))
    console.log(`  ${ms(took).padStart(10)}  ${(100 * took / total).toFixed(1).padStart(5)} %  ${name}`);
}

async function phone(options, name) {
  const home = homeTrusting(path.join(options.work, `${name}-home`), options.ca);
  const context = await launchPhone({ home, profile: path.join(options.work, `${name}-profile`), position: null });
  await context.addInitScript(instrument);
  const page = context.pages()[0] ?? (await context.newPage());
  return { context, page };
}

// Load → the first frame with the logo, on a browser with nothing kept (no HTTP cache, no worker).
async function coldLoads(options) {
  const firsts = [];
  const downloads = [];
  for (let run = 0; run < options.runs; ++run) {
    const { context, page } = await phone(options, `load-${run}`);
    await page.goto(`${options.origin}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => globalThis.__bench.firstLogoAt !== null, null, { timeout: 20000 });
    firsts.push(await page.evaluate(() => globalThis.__bench.firstLogoAt));
    downloads.push(await page.evaluate(() => Math.max(...performance.getEntriesByType('resource').map((r) => r.responseEnd))));
    await context.close();
  }
  console.log(`web load -> first splash frame: median ${ms(median(firsts))}, most ${ms(Math.max(...firsts))} over ${firsts.length} cold loads` +
              ` (the last file downloaded at a median ${ms(median(downloads))})`);
}

// The list of 10,000 shops: the reply answered by the harness, then a finger dragging the list.
async function shopList(options) {
  const { context, page } = await phone(options, 'list');
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const reply = fs.readFileSync(options.reply);
  const picture = fs.readFileSync(options.picture);
  const shopCount = (reply.toString().match(/"shopId"/gi) || []).length;
  await page.route('**/apis/*/picture/*', (route) => route.fulfill({ status: 200, contentType: 'image/jpeg', body: picture }));
  let listAsked;
  const asked = new Promise((resolve) => (listAsked = resolve));
  await page.route('**/apis/*/myshoplist', async (route) => {
    await page.evaluate(() => {
      globalThis.__bench.watchFrom = performance.now();
    });
    await route.fulfill({ status: 200, contentType: 'application/json; charset=utf-8', body: reply });
    listAsked();
  });
  let tourEnded;
  const ended = new Promise((resolve) => (tourEnded = resolve));
  let atList;
  const listShown = new Promise((resolve) => (atList = resolve));
  let goOn;
  await context.exposeBinding('__benchShot', async (_source, name) => {
    if (name === 'list') {
      atList();
      await new Promise((resolve) => (goOn = resolve));
    }
  });
  await context.exposeBinding('__benchDone', (_source, ok, message) => tourEnded({ ok, message }));
  await context.addInitScript(() => {
    globalThis.orvaniTour = {
      shot: (name) => globalThis.__benchShot(name),
      done: (ok, message) => globalThis.__benchDone(ok, message),
      pick: () => {},
      position: () => {},
      readFile: () => '',
    };
  });
  await page.goto(`${options.origin}/?tour=${encodeURIComponent('/tour/list.tour')}`, { waitUntil: 'load' });
  const first = await Promise.race([listShown.then(() => null), ended]);
  if (first) throw new Error(`the tour ended before the list: ${first.message}`);
  await asked;
  const state = await page.evaluate(() => ({ from: globalThis.__bench.watchFrom, at: globalThis.__bench.changedAt }));
  console.log(`web ${shopCount}-shop reply -> first frame with rows: ${state.at === null ? 'no frame changed' : ms(state.at - state.from)}`);

  // Strokes of 40 frames, 13 CSS pixels (10 content points) a frame, up the middle of the list.
  const frameDone = () => page.evaluate(() => globalThis.__benchNextFrame());
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const taskBefore = await metric('TaskDuration');
  const framesBefore = await page.evaluate(() => globalThis.__bench.frames.length);
  if (options.profile) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
  }
  let moved = 0;
  while (moved < options.frames) {
    let y = 800;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 206, y }] });
    for (let step = 0; step < 40 && moved < options.frames; ++step, ++moved) {
      y -= 13;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: 206, y }] });
      await frameDone();
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await frameDone();
  }
  const taskAfter = await metric('TaskDuration');
  if (options.profile) {
    const { profile } = await cdp.send('Profiler.stop');
    fs.writeFileSync(options.profile, JSON.stringify(profile));
    printProfile(profile);
  }
  const drawn = (await page.evaluate(() => globalThis.__bench.frames)).slice(framesBefore);
  const frames = drawn.map((frame) => frame.all);
  const app = drawn.map((frame) => frame.app);
  console.log(`web drag CPU per drawn frame (${frames.length} frames): median ${ms(median(frames))}, p95 ${ms(percentile(frames, 95))},` +
              ` most ${ms(Math.max(...frames))}; of which the app's callback alone: median ${ms(median(app))}, p95 ${ms(percentile(app, 95))};` +
              ` the renderer's main thread ${ms(((taskAfter - taskBefore) * 1000) / frames.length)} a drawn frame on average`);
  goOn();
  await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 5000))]);
  await context.close();
}

async function main() {
  const options = parse(process.argv.slice(2));
  fs.mkdirSync(options.work, { recursive: true });
  await coldLoads(options);
  await shopList(options);
}

main().catch((error) => {
  process.stderr.write(`bench.mjs: ${error.stack || error}\n`);
  process.exit(1);
});
