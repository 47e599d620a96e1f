#!/usr/bin/env node
// Plays a tour in the web app in headless Chromium as a phone, the page served by the stand-in.
//
// The page is opened at ORIGIN?tour=TOUR_URL. The app plays the tour itself and calls, on
// globalThis.orvaniTour, which this harness provides before any script of the page runs:
//   shot(name, texts)   the screenshot of the page now, into SHOTS/name.png (the app waits), and
//                       the texts it must show in writing into SHOTS/name.texts.json, for
//                       orvani-shots drawn to check
//   pick(file)          the next file chooser is answered with that file of the tour's folder,
//                       or with none for "cancel"
//   position(lat, lon)  the phone's position from now on (null, null: none, as a refusal)
//   readFile(file)      the text of a file of the tour's folder ($NAME/...: an environment variable)
//   done(ok, message)   the end of the tour
// Every console line of the page goes to SHOTS/app.log; the steps show as "tour: LINE".
// At the end SHOTS/index.html is the contact sheet (beside the Qt shots of the same tour with
// --beside). Exit status 0 when the tour passed, 1 when it failed or did not end in time.
import fs from 'node:fs';
import path from 'node:path';
import { parseOptions } from './options.mjs';
import { homeTrusting, launchPhone, phoneScreen } from './phone.mjs';

const usage = `usage: play_tour.mjs --origin URL --tour-url PATH --tour FILE --shots DIR --ca FILE --home DIR --profile DIR
                    [--position LAT,LON] [--beside DIR] [--timeout SECONDS] [--phone WxH@RATIO]

  --origin URL      where the stand-in serves the app (https://localhost:PORT)
  --tour-url PATH   the tour's path on that origin (/tour/demo.tour)
  --tour FILE       the same tour on disk: its folder holds the files that pick and readFile name
  --shots DIR       screenshots, app.log and the contact sheet index.html
  --ca FILE         the stand-in's CA certificate, trusted through an NSS database in --home
  --home DIR        Chromium's HOME, made afresh
  --profile DIR     Chromium's profile folder, made afresh and kept (what the page stored)
  --position LAT,LON  the phone's position from the start (default: none until the tour sets one)
  --beside DIR      the Qt shots of the same tour, shown beside these on the contact sheet
  --timeout SECONDS the whole tour's limit (default 240)
  --phone WxH@RATIO another phone's screen in CSS pixels and its pixel ratio (default 412x915@2.625)
`;

const program = 'play_tour.mjs';

function parse(argv) {
  const names = { '--origin': 'origin', '--tour-url': 'tourUrl', '--tour': 'tour', '--shots': 'shots', '--ca': 'ca',
                  '--home': 'home', '--profile': 'profile', '--position': 'position', '--beside': 'beside', '--timeout': 'timeout',
                  '--phone': 'phone' };
  const options = parseOptions(argv, { program, usage, names, defaults: { timeout: 240 },
                                       needed: ['--origin', '--tour-url', '--tour', '--shots', '--ca', '--home', '--profile'] });
  if (options.position) {
    const [latitude, longitude] = options.position.split(',').map(Number);
    if (!Number.isFinite(latitude) || !Number.isFinite(longitude)) fail('--position takes LAT,LON');
    options.position = { latitude, longitude };
  }
  if (options.phone) {
    options.screen = phoneScreen(options.phone);
    if (!options.screen) fail('--phone takes WIDTHxHEIGHT@RATIO, such as 360x640@2');
  }
  options.timeout = Number(options.timeout);
  if (!(options.timeout > 0)) fail('--timeout takes a number of seconds');
  return options;
}

function fail(message) {
  process.stderr.write(`${program}: ${message}\n\n${usage}`);
  process.exit(2);
}

// A file the tour names: relative to the tour's folder, or after a leading $NAME.
function tourFile(tourFolder, name) {
  const variable = /^\$([A-Za-z_][A-Za-z0-9_]*)(.*)$/.exec(name);
  if (variable) {
    const value = process.env[variable[1]];
    if (value === undefined) throw new Error(`${variable[1]} is not set`);
    return value + variable[2];
  }
  return path.resolve(tourFolder, name);
}

const html = (text) => String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

function writeContactSheet(options, shots, ending) {
  const beside = options.beside && fs.existsSync(options.beside) ? options.beside : null;
  const rows = shots.map(({ name, line }) => {
    const web = `<figure><a href="${html(name)}.png"><img src="${html(name)}.png" alt="${html(name)}.png"></a>
<figcaption>web</figcaption></figure>`;
    const qtFile = beside && path.join(beside, `${name}.png`);
    const qt = qtFile && fs.existsSync(qtFile)
      ? `<figure><img src="${html(path.relative(options.shots, qtFile))}" alt="${html(name)} (Qt)"><figcaption>Qt</figcaption></figure>`
      : '';
    return `<section><h2>${html(name)}</h2><p><code>${html(line)}</code></p><div>${web}${qt}</div></section>`;
  });
  fs.writeFileSync(path.join(options.shots, 'index.html'), `<!doctype html>
<meta charset="utf-8"><title>${html(path.basename(options.tour))}: web</title>
<style>body{font-family:sans-serif;margin:1em}section>div{display:flex;gap:1em}img{width:300px;border:1px solid #ccc}
figure{margin:0}section{display:inline-block;vertical-align:top;margin:0 2em 2em 0}</style>
<h1>${html(path.basename(options.tour))} in Chromium as a phone (${html(options.phone ?? '412x915@2.625')})</h1>
<p>${html(ending)}</p>
<div class="shots">
${rows.join('\n')}
</div>
`);
}

async function main() {
  const options = parse(process.argv.slice(2));
  const tourFolder = path.dirname(path.resolve(options.tour));
  fs.mkdirSync(options.shots, { recursive: true });
  const log = fs.createWriteStream(path.join(options.shots, 'app.log'));
  const context = await launchPhone({ home: homeTrusting(options.home, options.ca), profile: options.profile,
                                      position: options.position, screen: options.screen });
  const page = context.pages()[0] ?? (await context.newPage());

  const shots = [];
  let lastStep = '(before the first step)';
  let pendingPick = null;
  let ended;
  const end = new Promise((resolve) => (ended = resolve));

  page.on('console', (message) => {
    const text = message.text();
    if (text.startsWith('tour: ')) lastStep = text.slice(6);
    log.write(`${message.type()}: ${text}\n`);
  });
  page.on('pageerror', (error) => log.write(`page error: ${error.stack || error}\n`));
  page.on('crash', () => ended({ ok: false, message: 'the page crashed' }));
  page.on('requestfailed', (request) => log.write(`request failed: ${request.url()} ${request.failure()?.errorText}\n`));
  page.on('filechooser', async (chooser) => {
    const file = pendingPick;
    pendingPick = null;
    try {
      if (file === null) throw new Error('a file chooser opened without a pick step before it');
      await chooser.setFiles(file === 'cancel' ? [] : tourFile(tourFolder, file));
    } catch (error) {
      ended({ ok: false, message: `pick ${file}: ${error.message}` });
    }
  });

  await context.exposeBinding('__orvaniTourShot', async (_source, name, texts) => {
    if (!/^[A-Za-z0-9_-]+$/.test(name)) throw new Error(`bad shot name ${name}`);
    await page.screenshot({ path: path.join(options.shots, `${name}.png`) });
    if (Array.isArray(texts)) fs.writeFileSync(path.join(options.shots, `${name}.texts.json`), JSON.stringify(texts));
    shots.push({ name, line: lastStep });
  });
  await context.exposeBinding('__orvaniTourPick', (_source, file) => {
    pendingPick = String(file);
  });
  await context.exposeBinding('__orvaniTourPosition', async (_source, latitude, longitude) => {
    if (latitude === null || longitude === null) {
      await context.clearPermissions();
    } else {
      await context.setGeolocation({ latitude, longitude });
      await context.grantPermissions(['geolocation']);
    }
  });
  await context.exposeBinding('__orvaniTourReadFile', (_source, file) => fs.readFileSync(tourFile(tourFolder, file), 'utf8'));
  await context.exposeBinding('__orvaniTourDone', (_source, ok, message) => ended({ ok: !!ok, message: String(message ?? '') }));
  await context.addInitScript(() => {
    globalThis.orvaniTour = {
      shot: (name, texts) => globalThis.__orvaniTourShot(name, texts),
      pick: (file) => globalThis.__orvaniTourPick(file),
      position: (latitude, longitude) => globalThis.__orvaniTourPosition(latitude, longitude),
      readFile: (file) => globalThis.__orvaniTourReadFile(file),
      done: (ok, message) => globalThis.__orvaniTourDone(ok, message),
    };
  });

  const started = Date.now();
  const timer = setTimeout(() => ended({ ok: false, message: `no end within ${options.timeout} s` }), options.timeout * 1000);
  const target = new URL(`?tour=${encodeURIComponent(options.tourUrl)}`, options.origin).href;
  try {
    await page.goto(target, { waitUntil: 'load' });
  } catch (error) {
    ended({ ok: false, message: `the page did not load: ${error.message}` });
  }
  const result = await end;
  clearTimeout(timer);
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  const ending = result.ok
    ? `The tour passed in ${seconds} s with ${shots.length} screenshots.`
    : `The tour failed after ${seconds} s at "${lastStep}": ${result.message}`;
  writeContactSheet(options, shots, ending);
  // A page that hangs must not hold the test: the browser gets 10 s to close.
  await Promise.race([context.close(), new Promise((resolve) => setTimeout(resolve, 10000))]);
  log.end();
  process.stdout.write(`${ending}\ncontact sheet: ${path.resolve(options.shots, 'index.html')}\n`);
  process.exit(result.ok ? 0 : 1);
}

main().catch((error) => {
  process.stderr.write(`play_tour.mjs: ${error.stack || error}\n`);
  process.exit(1);
});
