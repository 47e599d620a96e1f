#!/usr/bin/env node
// The web app as a phone's browser sees it before adding it to the home screen: the page links
// a manifest without errors, Chromium finds nothing that keeps it from being installed, every
// icon the manifest names is a PNG of its size, the page's service worker takes control, and
// with the network gone the page loads again and every file the worker keeps is served whole.
// Exit status 0 when all holds, 1 with what did not.
import fs from 'node:fs';
import path from 'node:path';
import { parseOptions } from './options.mjs';
import { homeTrusting, launchPhone } from './phone.mjs';

const usage = `usage: installable.mjs --origin URL --site DIR --ca FILE --home DIR --profile DIR

  --origin URL   where the stand-in serves the app (https://localhost:PORT)
  --site DIR     the same site on disk, to compare what the worker serves with
  --ca FILE      the stand-in's CA certificate; --home, --profile: Chromium's, made afresh
`;

function parse(argv) {
  const names = { '--origin': 'origin', '--site': 'site', '--ca': 'ca', '--home': 'home', '--profile': 'profile' };
  return parseOptions(argv, { program: 'installable.mjs', usage, names, needed: Object.keys(names) });
}

const problems = [];
const check = (ok, what) => {
  if (!ok) problems.push(what);
  return ok;
};

async function main() {
  const options = parse(process.argv.slice(2));
  const context = await launchPhone({ home: homeTrusting(options.home, options.ca), profile: options.profile, position: null });
  const page = context.pages()[0] ?? (await context.newPage());
  const origin = new URL(options.origin).origin;
  await page.goto(`${origin}/`, { waitUntil: 'load' });

  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  if (check(manifest.url, 'the page links no manifest')) {
    check(manifest.errors.length === 0, `the manifest has errors: ${JSON.stringify(manifest.errors)}`);
    const data = JSON.parse(manifest.data || '{}');
    for (const icon of data.icons || []) {
      // Fetched by the page, through the browser's own certificate checks.
      const head = await page.evaluate(async (url) => {
        const reply = await fetch(url);
        return reply.ok ? Array.from(new Uint8Array(await reply.arrayBuffer()).slice(0, 24)) : [];
      }, new URL(icon.src, manifest.url).href);
      const body = Buffer.from(head);
      const size = body.length >= 24 && body.toString('latin1', 1, 4) === 'PNG' ? `${body.readUInt32BE(16)}x${body.readUInt32BE(20)}` : 'no PNG';
      check(size === icon.sizes, `icon ${icon.src}: ${size}, the manifest says ${icon.sizes}`);
    }
  }

  // The worker installs (caching every file) and takes control of the page.
  const controlled = await page.evaluate(async () => {
    if (!navigator.serviceWorker) return 'no service worker in this browser';
    const ready = await Promise.race([navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(() => r(false), 20000))]);
    if (!ready) return 'no service worker became active within 20 s';
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => { navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }); setTimeout(r, 5000); });
    return navigator.serviceWorker.controller ? 'yes' : 'the active worker took no control of the page';
  });
  if (check(controlled === 'yes', controlled)) {
    const installability = await cdp.send('Page.getInstallabilityErrors');
    check(installability.installabilityErrors.length === 0,
          `Chromium would not install it: ${installability.installabilityErrors.map((e) => e.errorId).join(', ')}`);

    const files = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((name) => name.startsWith('orvani-app-')));
      return (await cache.keys()).map((request) => new URL(request.url).pathname);
    });
    check(files.includes('/index.html') && files.some((file) => file.endsWith('.wasm')),
          `the worker keeps ${files.length} files, not the page and the WebAssembly: ${files.join(' ')}`);

    await context.setOffline(true);
    const reloaded = await page.reload({ waitUntil: 'load' }).then(() => 'yes', (error) => error.message);
    if (check(reloaded === 'yes', `without a network the page did not load: ${reloaded}`)) {
      for (const file of files.filter((name) => name !== '/')) {
        const served = await page.evaluate(async (name) => {
          try {
            const reply = await fetch(name);
            return reply.ok ? (await reply.arrayBuffer()).byteLength : `status ${reply.status}`;
          } catch (error) {
            return String(error);
          }
        }, file);
        const onDisk = fs.statSync(path.join(options.site, file)).size;
        check(served === onDisk, `without a network ${file}: ${served}, on disk ${onDisk} bytes`);
      }
      const service = await page.evaluate(() => fetch('/tiles/0/0/0.png').then(() => 'answered', () => 'not kept'));
      check(service === 'not kept', 'the worker answered a map tile without a network: it keeps what is not the app\'s');
    }
    if (!problems.length) process.stdout.write(`the worker keeps ${files.length} files, all served without a network\n`);
  }
  await context.close();
  if (problems.length) {
    process.stdout.write(problems.map((problem) => `FAIL: ${problem}\n`).join(''));
    process.exit(1);
  }
  process.stdout.write('installable: manifest, icons, service worker and a start without a network\n');
}

main().catch((error) => {
  process.stderr.write(`installable.mjs: ${error.stack || error}\n`);
  process.exit(1);
});
