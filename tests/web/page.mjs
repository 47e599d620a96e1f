#!/usr/bin/env node
// The page's own rules in Chromium as the phone, on the app as it starts (no tour):
// - alerts: a new alert shows over an open one; one with the title and message of an open
//   alert brings that one to the top instead of showing twice; answering the shown alert shows
//   the one under it; each answer reaches the app once, with the button chosen; a click that
//   comes with an alert (a double click's second) answers nothing, nor does a touch reach the
//   screen where a box that a click has just answered stood;
// - the phone's keyboard: when the visual viewport shrinks under a field being edited (the
//   keyboard has come up, taller than the app's usual slide allows for), the screen slides
//   further, until the field is above the keyboard; when it grows back, the screen rests.
// Exit status 0 when all holds, 1 with what did not.
import { parseOptions } from './options.mjs';
import { homeTrusting, launchPhone } from './phone.mjs';

const usage = `usage: page.mjs --origin URL --ca FILE --home DIR --profile DIR [--site DIR]

  --origin URL   where the stand-in serves the app (https://localhost:PORT)
  --ca FILE      the stand-in's CA certificate; --home, --profile: Chromium's, made afresh
  --site DIR     the site on disk (not read)
`;

const problems = [];
const check = (ok, what) => {
  if (!ok) problems.push(what);
  return ok;
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// The alert the page shows now, as "title | message", or null.
const shownAlert = (page) => page.evaluate(() => {
  const dialog = document.getElementById('alert');
  if (!dialog.open) return null;
  return `${document.getElementById('alert-title').textContent} | ${document.getElementById('alert-message').textContent}`;
});

async function until(what, test, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function alerts(page) {
  // Every answer the page gives the app, recorded on its way. (The first call binds the export
  // to the module's function, which then stays.)
  await page.evaluate(() => {
    _web_alert_chosen(0, 0);
    const deliver = Module._web_alert_chosen;
    globalThis.__answers = [];
    globalThis._web_alert_chosen = (id, index) => {
      globalThis.__answers.push([id, index]);
      deliver(id, index);
    };
  });
  const answers = () => page.evaluate(() => globalThis.__answers);
  const open = () => page.evaluate(() => OW.alerts.map((a) => a.id));

  // The back key: the app asks whether to leave.
  await page.evaluate(() => OW.back());
  const exit = await until('the exit question after the back key', () => shownAlert(page));
  const [exitId] = await open();
  // Another alert comes over it.
  await page.evaluate(() => OW.showAlert(9001, 'ทดสอบ', 'อันที่สอง', ['ตกลง'], 0, 0));
  check((await shownAlert(page)) === 'ทดสอบ | อันที่สอง', `a second alert does not show over the first: ${await shownAlert(page)}`);
  // The back key again, outside the page's own handling: the app asks the same question, and the
  // open one comes back to the top rather than a second copy.
  await page.evaluate(() => OW.back());
  await until('the same question back on top', async () => (await shownAlert(page)) === exit);
  check(same(await open(), [9001, exitId]), `after the same question again the open alerts are ${JSON.stringify(await open())}, not [9001, ${exitId}]`);
  // "No" (the second button) answers it once; the alert under it shows. (A click comes after the
  // double-tap moment: one that comes with the alert answers nothing, see below.)
  await new Promise((resolve) => setTimeout(resolve, 450));
  await page.click('#alert-buttons button:nth-child(2)');
  check(same(await answers(), [[exitId, 1]]), `the answers after "no": ${JSON.stringify(await answers())}`);
  check((await shownAlert(page)) === 'ทดสอบ | อันที่สอง', `answering the top alert shows ${await shownAlert(page)}, not the one under it`);
  // Escape answers the shown one with its cancel button; then none is open.
  await page.keyboard.press('Escape');
  check(same(await answers(), [[exitId, 1], [9001, 0]]), `the answers after Escape: ${JSON.stringify(await answers())}`);
  check((await shownAlert(page)) === null, `an alert is still shown after both were answered: ${await shownAlert(page)}`);
  // The app keeps nothing of the answered question: the back key asks it anew.
  await page.evaluate(() => OW.back());
  await until('the exit question asked anew', async () => (await shownAlert(page)) === exit);
  const [again] = await open();
  check(again !== exitId, 'the exit question asked anew came back as the answered alert');
  await page.keyboard.press('Escape');
  check(!(await page.evaluate(() => OW.exited)), 'the app left after its exit question was answered "no"');

  // A pointer's click on the shown alert's first answer, in the same moment as what comes before it.
  await page.evaluate(() => {
    OW.clickAnswer = () => document.querySelector('#alert-buttons button').dispatchEvent(new MouseEvent('click', { detail: 1, bubbles: true }));
  });
  // The second click of a double click: on an alert that has just come up it answers nothing,
  // while Enter answers at once.
  const before = (await answers()).length;
  await page.evaluate(() => {
    OW.showAlert(9002, 'ทดสอบ', 'อันที่สาม', ['ตกลง'], 0, 0);
    OW.clickAnswer();
  });
  check((await answers()).length === before, `a click that came with its alert answered it: ${JSON.stringify(await answers())}`);
  check((await shownAlert(page)) === 'ทดสอบ | อันที่สาม', `the alert a click came with is not shown: ${await shownAlert(page)}`);
  await page.keyboard.press('Enter');
  check(same((await answers()).slice(before), [[9002, 0]]), `Enter did not answer the alert at once: ${JSON.stringify(await answers())}`);
  // After a click has answered a box, a touch where the box stood reaches nothing for that moment,
  // and the screen after it.
  await page.evaluate(() => OW.showAlert(9003, 'ทดสอบ', 'อันที่สี่', ['ตกลง'], 0, 0));
  await new Promise((resolve) => setTimeout(resolve, 450));
  const reached = await page.evaluate(async () => {
    const touches = [];
    const deliver = globalThis._web_touch;
    globalThis._web_touch = (phase) => touches.push(phase);
    const box = document.getElementById('alert').getBoundingClientRect();
    const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, pointerId: 5, bubbles: true };
    const touch = () => ['pointerdown', 'pointerup'].forEach((type) => OW.canvas.dispatchEvent(new PointerEvent(type, at)));
    OW.clickAnswer();
    touch();
    const during = touches.length;
    await new Promise((resolve) => setTimeout(resolve, 450));
    touch();
    globalThis._web_touch = deliver;
    return [during, touches.length];
  });
  check(same((await answers()).slice(before), [[9002, 0], [9003, 0]]), `a click after the moment did not answer the alert: ${JSON.stringify(await answers())}`);
  check(same(reached, [0, 2]), `touches where the answered box stood reached the screen ${reached[0]} times at once and ${reached[1] - reached[0]} times later, not 0 and 2`);
}

async function keyboard(page) {
  // The sign-in screen's second field (the PIN), once the splash has given way to it.
  const input = await until('the sign-in screen\'s fields', async () => {
    const shown = await page.$$('.field:not([style*="display: none"])');
    return shown.length >= 2 ? shown[1] : null;
  }, 20);
  const box = async () => (await input.boundingBox()) ?? { y: NaN, height: NaN };
  const resting = await box();
  await input.tap();
  await until('the PIN field to take the focus', () => input.evaluate((el) => document.activeElement === el));
  const settle = () => new Promise((resolve) => setTimeout(resolve, 600));
  await settle();
  const slid = await box();
  check(slid.y < resting.y, `the screen did not slide up for the field being edited (${resting.y} → ${slid.y})`);
  // A keyboard whose top lies 30 px above the field's bottom as the usual slide left it.
  const { width, height } = page.viewportSize();
  const keyboardTop = Math.round(slid.y + slid.height - 30);
  await page.setViewportSize({ width, height: keyboardTop });
  await settle();
  const over = await box();
  check(over.y + over.height <= keyboardTop,
        `with the keyboard's top at ${keyboardTop} px the field being edited reaches down to ${over.y + over.height} px`);
  check(over.y >= 0, `the field went off the top of the screen (${over.y} px)`);
  check(await input.evaluate((el) => document.activeElement === el), 'the field lost the focus when the keyboard came up');
  // The keyboard closes by the phone's own key: the editing ends and the screen rests.
  await page.setViewportSize({ width, height });
  await settle();
  const after = await box();
  check(Math.abs(after.y - resting.y) < 1, `with the keyboard closed the field is at ${after.y} px, not back at ${resting.y} px`);
  check(!(await input.evaluate((el) => document.activeElement === el)), 'the field kept the focus after the keyboard closed');
}

async function main() {
  const options = parseOptions(process.argv.slice(2), {
    program: 'page.mjs', usage, names: { '--origin': 'origin', '--ca': 'ca', '--home': 'home', '--profile': 'profile', '--site': 'site' },
    needed: ['--origin', '--ca', '--home', '--profile'],
  });
  const context = await launchPhone({ home: homeTrusting(options.home, options.ca), profile: options.profile, position: null });
  const page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  try {
    await page.goto(new URL('/', options.origin).href, { waitUntil: 'load' });
    await until('the app to start', () => page.evaluate(() => typeof OW !== 'undefined' && OW.started));
    await alerts(page);
    await keyboard(page);
  } catch (error) {
    problems.push(error.message);
  }
  await Promise.race([context.close(), new Promise((resolve) => setTimeout(resolve, 10000))]);
  if (problems.length) {
    process.stdout.write(`FAIL:\n${problems.map((p) => `  ${p}\n`).join('')}`);
    process.exit(1);
  }
  process.stdout.write('the page: alerts one over another as on the phone, the slide clear of the keyboard\n');
}

main().catch((error) => {
  process.stderr.write(`page.mjs: ${error.stack || error}\n`);
  process.exit(1);
});
