// ./bench's figures of the web page, each against its budget, in headless
// Chromium on this machine. Usage: node web_bench.mjs SITE_DIR
// - Size: everything the page loads (index.html, its script, the module's
//   script and wasm, the bundled files inside it), each file gzip-compressed
//   at level 9 as a static host sends it. Budget: 1 MiB.
// - First picture: from the end of the page's load event to the first
//   picture on the canvas, the start gate's key pressed at once (the module
//   compiled and the game started in between), the best of three loads.
//   Budget: 300 ms.
// - Idle: the processor time (user + system, /proc/PID/stat) of the page's
//   renderer process over 10 s left alone on the menu and 10 s in a level,
//   beside the same renderer on a blank page (the server's
//   plain-text answer for a file it does not have). Budget: the blank page's
//   and 1% of one core more. The window's budget is 0.1% of a core: both rest
//   until the game's next clock tick while it reads its clock, or until the
//   moment a waiting loop says its passes stay the same to (the menu's panel),
//   but each wake of a page costs the browser about half a millisecond of its
//   own (a timer task, the promise, the module's stack picked up again).
// - Wake-ups: the rests of the game that ended (the page's rest(ms) promises
//   settled) a second over the same stretches: in a level, where nothing
//   moves, one a 5 s rest (budget 0.25 a second, one more for the edge of the
//   stretch); on the menu only at its panel's deadline (budget 0.5). Beside
//   them the renderer's own wake-ups (the context switches of its threads)
//   on the blank page, which waits for events only, and on the game's.
// Ends with status 0 when every budget is kept, 1 otherwise.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Browser } from './browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

const site = process.argv[2];
const figures = [];
function figure(name, value, budget, kept) {
  figures.push({ name, value, budget, kept });
}

const loaded = ['index.html', 'vormlin-page.js', 'vormlin-devices.css', 'vormlin-settings.js', 'vormlin-touch.js',
  'vormlin-gamepad.js', 'vormlin-reader.js', 'vormlin.js', 'vormlin.wasm'];
let compressed = 0;
for (const file of loaded) compressed += gzipSync(readFileSync(join(site, file)), { level: 9 }).length;
figure('page size, compressed', `${(compressed / 1024).toFixed(0)} KiB`, '1024 KiB', compressed <= 1024 * 1024);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The renderer processes of the browser's own profile, by their command lines.
function rendererPids(profile) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (command.includes('--type=renderer') && command.includes(profile)) pids.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks / 100;
}
function contextSwitches(pids) {
  let count = 0;
  for (const pid of pids) {
    try {
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
        for (const match of status.matchAll(/ctxt_switches:\s+(\d+)/g)) count += Number(match[1]);
      }
    } catch {
      // gone meanwhile
    }
  }
  return count;
}
// The renderer's processor time (% of a core) and wake-ups a second, and
// the game's rests a second when `page` runs it.
async function idle(browser, seconds, page = null) {
  const pids = rendererPids(browser.profile);
  const before = cpuSeconds(pids);
  const switchesBefore = contextSwitches(pids);
  const restsBefore = page ? await page.evaluate('vormlin.state().rests') : 0;
  await sleep(seconds * 1000);
  const rests = page ? ((await page.evaluate('vormlin.state().rests')) - restsBefore) / seconds : null;
  return {
    share: ((cpuSeconds(pids) - before) / seconds) * 100,
    wakeUps: (contextSwitches(pids) - switchesBefore) / seconds,
    rests,
  };
}

const server = await serve(site);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  let best = Infinity;
  for (let i = 0; i < 3; i += 1) {
    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      await page.goto(`${url}?sound=0`);
      await page.press('x');
      const shown = await page.until('vormlin.state().firstPictureMs !== null && vormlin.state()');
      const loadedMs = await page.evaluate("performance.getEntriesByType('navigation')[0].loadEventEnd");
      best = Math.min(best, shown.firstPictureMs - loadedMs);
    } finally {
      await browser.close();
    }
  }
  figure('first picture after the page loaded', `${best.toFixed(0)} ms`, '300 ms', best <= 300);

  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.goto(`${url}blank`);
    await sleep(5000);
    const blank = await idle(browser, 10);
    await page.goto(`${url}?args=/NOLOGO`);
    await page.press('x');
    await page.until('vormlin.state().running');
    await sleep(5000);
    const menu = await idle(browser, 20, page);
    await page.press('S');
    await sleep(12000);
    const level = await idle(browser, 20, page);
    const budget = blank.share + 1;
    figure('idle, blank page (reference)', `${blank.share.toFixed(2)}% of a core`, '-', true);
    figure('idle on the menu', `${menu.share.toFixed(2)}% of a core`, `${budget.toFixed(2)}%`, menu.share <= budget);
    figure('idle in a level', `${level.share.toFixed(2)}% of a core`, `${budget.toFixed(2)}%`, level.share <= budget);
    figure('wake-ups on the menu (rests ended)', `${menu.rests.toFixed(2)} a second`, '0.5', menu.rests <= 0.5);
    figure('wake-ups in a level (rests ended)', `${level.rests.toFixed(2)} a second`, '0.25', level.rests <= 0.25);
    figure('  renderer wake-ups, blank page', `${blank.wakeUps.toFixed(1)} a second`, '-', true);
    figure('  renderer wake-ups, menu', `${menu.wakeUps.toFixed(1)} a second`, '-', true);
    figure('  renderer wake-ups, level', `${level.wakeUps.toFixed(1)} a second`, '-', true);
  } finally {
    await browser.close();
  }
} finally {
  server.close();
}

console.log(`\n${'web page figure'.padEnd(44)} ${'measured'.padEnd(22)} ${'budget'.padEnd(16)}`);
for (const f of figures) {
  console.log(`${f.name.padEnd(44)} ${f.value.padEnd(22)} ${f.budget.padEnd(16)} ${f.kept ? 'ok' : 'MISSED'}`);
}
process.exit(figures.every((f) => f.kept) ? 0 : 1);
