// ./bench's figures of the web page, each against its budget, in headless
// Chromium on this machine. Usage: node web_bench.mjs SITE_DIR
// - Size: every file of the site (the page, its scripts, the module's script
//   and wasm with the bundled files inside, the icons, the manifest, the
//   service worker, the guide), each gzip-compressed at level 9 as a static
//   host sends it. Budget: 1 MiB.
// - First picture: from the start of the navigation to the game's first
//   picture drawn on the canvas, under the start gate, no key pressed (the
//   module compiled and the game started in between), beside a trivial
//   page of the same server that draws on a canvas at once, measured in the
//   same browser. A first visit is a fresh profile; a second visit is the
//   next navigation in it (the service worker's files and the browser's
//   cache in place) after three seconds on the first. The best of five each. Budgets: 3 times the trivial page on a
//   first visit, 2 times on a second. Beside them, two floors, measured the
//   same way: a page that fetches, compiles and instantiates the game's own
//   module (every import a stub, nothing of it run) and then draws, and the
//   same page with a module of 36 bytes: what a first picture that waits for
//   any module costs before the game does anything. And the game's own
//   start: from the call of its main to its first picture.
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
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Browser } from './browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

// The site and, beside it, the trivial page that draws at once.
const site = mkdtempSync(join(tmpdir(), 'vormlin-bench-'));
cpSync(process.argv[2], site, { recursive: true });
writeFileSync(join(site, 'trivial.html'), '<!doctype html><meta charset="utf-8"><title>trivial</title>' +
  '<canvas id="c" width="320" height="200"></canvas><script>' +
  "document.getElementById('c').getContext('2d').fillRect(0, 0, 320, 200);" +
  'window.drawnMs = performance.now();</script>');
// The floors: a page that draws once a module is compiled and instantiated,
// its imports stubs; `module` names the module's file.
const floorPage = (module) => '<!doctype html><meta charset="utf-8"><title>floor</title>' +
  '<canvas id="c" width="320" height="200"></canvas><script>' +
  `WebAssembly.compileStreaming(fetch('${module}')).then((module) => {` +
  '  const imports = {};' +
  '  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {' +
  '    imports[from] = imports[from] || {};' +
  "    imports[from][name] = kind === 'function' ? () => 0 : kind === 'memory' ? new WebAssembly.Memory({ initial: 256 })" +
  "      : kind === 'table' ? new WebAssembly.Table({ initial: 4096, element: 'anyfunc' })" +
  "      : new WebAssembly.Global({ value: 'i32', mutable: true }, 0);" +
  '  }' +
  '  return WebAssembly.instantiate(module, imports);' +
  "}).then(() => { document.getElementById('c').getContext('2d').fillRect(0, 0, 320, 200);" +
  '  window.drawnMs = performance.now(); });</script>';
writeFileSync(join(site, 'floor-game-module.html'), floorPage('vormlin.wasm'));
writeFileSync(join(site, 'floor-empty-module.html'), floorPage('empty.wasm'));
// (module (func (export "f"))): the smallest module that has code.
writeFileSync(join(site, 'empty.wasm'), Uint8Array.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0,
  3, 2, 1, 0, 7, 5, 1, 1, 0x66, 0, 0, 10, 4, 1, 2, 0, 0x0b]));
const figures = [];
function figure(name, value, budget, kept) {
  figures.push({ name, value, budget, kept });
}

let compressed = 0;
for (const file of readdirSync(process.argv[2])) {
  compressed += gzipSync(readFileSync(join(process.argv[2], file)), { level: 9 }).length;
}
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
  // Navigation start to the first picture: the game's and the trivial page's.
  // The game's own start: from its main to its first picture, the best of all visits.
  let ownStartMs = Infinity;
  const gamePicture = async (page) => {
    await page.goto(`${url}?sound=0`);
    const state = await page.until('vormlin.state().firstPictureMs !== null && vormlin.state()');
    ownStartMs = Math.min(ownStartMs, state.firstPictureMs - state.mainStartedMs);
    return state.firstPictureMs;
  };
  const drawnAt = (file) => async (page) => {
    await page.goto(`${url}${file}`);
    return page.until('window.drawnMs');
  };
  const pages = [['', gamePicture], ['trivial', drawnAt('trivial.html')],
    ['gameModule', drawnAt('floor-game-module.html')], ['emptyModule', drawnAt('floor-empty-module.html')]];
  const best = {};
  for (let i = 0; i < 5; i += 1) {
    for (const [which, picture] of pages) {
      const browser = await Browser.launch();
      try {
        const page = await browser.newPage();
        const first = await picture(page);
        // A short first visit: the service worker has kept the site's files
        // before the second.
        if (!which) await page.until('navigator.serviceWorker.controller !== null');
        await sleep(3000);
        await page.goto('about:blank');
        const second = await picture(page);
        const key = (name) => (which ? `${which}${name[0].toUpperCase()}${name.slice(1)}` : name);
        best[key('first')] = Math.min(best[key('first')] ?? Infinity, first);
        best[key('second')] = Math.min(best[key('second')] ?? Infinity, second);
      } finally {
        await browser.close();
      }
    }
  }
  const ratio = (game, trivial) => game / trivial;
  figure('first picture, trivial page, first visit', `${best.trivialFirst.toFixed(0)} ms`, '-', true);
  figure('first picture, first visit', `${best.first.toFixed(0)} ms (${ratio(best.first, best.trivialFirst).toFixed(1)}x)`,
    '3x', ratio(best.first, best.trivialFirst) <= 3);
  figure('first picture, trivial page, second visit', `${best.trivialSecond.toFixed(0)} ms`, '-', true);
  figure('first picture, second visit', `${best.second.toFixed(0)} ms (${ratio(best.second, best.trivialSecond).toFixed(1)}x)`,
    '2x', ratio(best.second, best.trivialSecond) <= 2);
  figure("  of it, the game's own start (main to picture)", `${ownStartMs.toFixed(0)} ms`, '-', true);
  for (const [which, name] of [['gameModule', "the game's module alone"], ['emptyModule', 'a module of 36 bytes']]) {
    for (const visit of ['first', 'second']) {
      const ms = best[`${which}${visit[0].toUpperCase()}${visit.slice(1)}`];
      const trivial = best[`trivial${visit[0].toUpperCase()}${visit.slice(1)}`];
      figure(`  floor: ${name}, ${visit} visit`, `${ms.toFixed(0)} ms (${ratio(ms, trivial).toFixed(1)}x)`, '-', true);
    }
  }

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
  rmSync(site, { recursive: true, force: true });
}

console.log(`\n${'web page figure'.padEnd(44)} ${'measured'.padEnd(22)} ${'budget'.padEnd(16)}`);
for (const f of figures) {
  console.log(`${f.name.padEnd(44)} ${f.value.padEnd(22)} ${f.budget.padEnd(16)} ${f.kept ? 'ok' : 'MISSED'}`);
}
process.exit(figures.every((f) => f.kept) ? 0 : 1);
