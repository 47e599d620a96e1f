// Debian's Chromium, headless, as a phone: 412 × 915 CSS pixels at a device pixel ratio of
// 2.625, touch, a mobile user agent, Thai locale and Bangkok's time zone. Shared by the tour
// player and the benchmark.
//
// The stand-in's certificate is trusted the way a phone trusts an installed CA: the CA goes
// into an NSS database in the HOME that Chromium is started with (HOME/.pki/nssdb, where
// Chromium on Linux keeps the user's certificates), and certificate checks stay on.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const kPhone = {
  viewport: { width: 412, height: 915 },
  deviceScaleFactor: 2.625,
  isMobile: true,
  hasTouch: true,
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36',
  locale: 'th-TH',
  timezoneId: 'Asia/Bangkok',
};

// Another phone's screen, "WIDTHxHEIGHT@RATIO" in CSS pixels (412x915@2.625 is kPhone's), or
// null when the text is no such size.
export function phoneScreen(text) {
  const match = /^([1-9][0-9]*)x([1-9][0-9]*)@([0-9]+(?:\.[0-9]+)?)$/.exec(text);
  if (!match || !(Number(match[3]) > 0)) return null;
  return { viewport: { width: Number(match[1]), height: Number(match[2]) }, deviceScaleFactor: Number(match[3]) };
}

// Chromium found on PATH, unless ORVANI_CHROMIUM names another.
export function findChromium() {
  if (process.env.ORVANI_CHROMIUM) return process.env.ORVANI_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(folder, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (scripts/deps.sh installs Debian\'s; ORVANI_CHROMIUM names another)');
}

// A HOME for Chromium whose NSS database trusts `caFile` for websites (and nothing else added).
export function homeTrusting(home, caFile) {
  const db = path.join(home, '.pki', 'nssdb');
  fs.rmSync(home, { recursive: true, force: true });
  fs.mkdirSync(db, { recursive: true, mode: 0o700 });
  execFileSync('certutil', ['-N', '-d', `sql:${db}`, '--empty-password']);
  execFileSync('certutil', ['-A', '-d', `sql:${db}`, '-n', 'orvani-standin', '-t', 'C,,', '-i', caFile]);
  return home;
}

// Chromium started headless as the phone, with the flags this machine's closed network needs,
// `home` as its HOME (see homeTrusting) and `profile` as its profile folder, kept after it
// closes so that a test can search what the page stored. The sandbox stays on, except for
// root, where Chromium refuses it. `position` is {latitude, longitude}, or null for none;
// `screen` (phoneScreen) another phone's screen than kPhone's.
export async function launchPhone({ home, profile, position, screen = null }) {
  const root = process.getuid?.() === 0;
  fs.rmSync(profile, { recursive: true, force: true });
  const context = await chromium.launchPersistentContext(profile, {
    ...kPhone,
    ...(screen ?? {}),
    ...(position ? { geolocation: position } : {}),
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !root,
    args: [
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
      '--disable-gpu',
    ],
    env: { ...process.env, HOME: home },
  });
  if (position) await context.grantPermissions(['geolocation']);
  return context;
}
