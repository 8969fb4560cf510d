// The game in the browser, held against the vormlin program's headless runs:
// the page built by the Emscripten build, served from a plain static server,
// in headless Chromium. Usage:
//   node web_test.mjs --site DIR --program VORMLIN --source SOURCE_DIR GROUP
// GROUP is one of:
//   scripted  the same key script and clock give the same captures (the
//             pictures by their indices and palettes, the cells texts, the
//             WAV and the score file byte for byte) and the same exit status
//             and text mirror, on the bundled campaign, a game over, a
//             victory, the logo, a late clock and damaged files;
//   keys      real key events on the real clock through the menu, a level
//             solved, the next level and back, screen by screen the pictures
//             of a headless run of the same keys and tone by tone its sound
//             as the audio output played it; full screen with Alt+Enter; the
//             exit banner; then a game over with a name entered, whose score
//             table is the headless run's;
//   scores    the saved table survives a reload and is read again;
//   levels    a folder of the player's own levels plays, and one without an
//             index is refused with a message;
//   touch     on an upright and a sideways phone (touch emulation), a level
//             played by swipes and taps, the pages and the credits, and a name
//             typed on the phone's keyboard, screen by screen as a headless
//             run; the page's keys never over the picture at six sizes;
//   pads      a synthetic gamepad plugged in, out and in again plays a level;
//             the settings panel kept over a reload (the arrows walk, a key
//             of one's own, whole-number scaling), a damaged record refused;
//   reader    the text a screen reader follows is the headless run's cells,
//             a move says the rows it changed and no others, Alt+H what stands
//             around the hero, and every control has a name;
//   offline   after one visit the page, in a subfolder of its host, starts
//             and plays with the network off, and a new version of the site
//             replaces the old files;
//   links     a link made by --export-link opens and plays, the page's own
//             link carries the same set, hostile links are refused;
//   storage   two tabs' scores are both kept; full storage, unreadable and
//             oversized files and a blocked database are told and the game
//             plays on; the player chooses among several indexes.
// Ends with status 0 when every check held.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { deflateRawSync, inflateRawSync, inflateSync } from 'node:zlib';

import { Browser } from './browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

const argv = process.argv.slice(2);
const option = (name) => argv[argv.indexOf(name) + 1];
const site = option('--site');
const program = resolve(option('--program'));
const source = option('--source');
const group = argv[argv.length - 1];

let failures = 0;
function check(condition, what) {
  if (condition) return true;
  failures += 1;
  console.log(`FAILED: ${what}`);
  return false;
}

const dataDir = join(source, 'data');
const screensDir = join(source, 'tests', 'e2e', 'screens');
const levelsDir = join(source, 'tests', 'e2e', 'levels');
const windowPlayDir = join(source, 'tests', 'e2e', 'fixtures', 'window_play');
const scratch = mkdtempSync(join(tmpdir(), 'vormlin-web-'));

// ------------------------------------------------------------ PNG pictures

// A PNG as stored: its header fields, palette and the unfiltered rows.
function decodePng(bytes) {
  if (bytes.subarray(0, 8).toString('latin1') !== '\x89PNG\r\n\x1a\n') return { error: 'not a PNG' };
  let at = 8;
  const idat = [];
  const png = {};
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString('latin1');
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      png.width = data.readUInt32BE(0);
      png.height = data.readUInt32BE(4);
      png.header = Buffer.from(data.subarray(8)).toString('hex');  // depth, colour type, methods
    } else if (type === 'PLTE') {
      png.palette = Buffer.from(data).toString('hex');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = png.width;  // 8-bit indexed: one byte a pixel
  const pixels = Buffer.alloc(stride * png.height);
  for (let y = 0; y < png.height; y += 1) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x += 1) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x > 0 ? pixels[y * stride + x - 1] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x > 0 && y > 0 ? pixels[(y - 1) * stride + x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  png.pixels = pixels;
  return png;
}

// How two pictures differ, in words; empty when they are the same.
function pictureDifference(seenBytes, expectedBytes) {
  const seen = decodePng(seenBytes);
  const expected = decodePng(expectedBytes);
  if (seen.error || expected.error) return seen.error || expected.error;
  if (seen.width !== expected.width || seen.height !== expected.height)
    return `size ${seen.width}x${seen.height} instead of ${expected.width}x${expected.height}`;
  if (seen.header !== expected.header) return `header ${seen.header} instead of ${expected.header}`;
  if (seen.palette !== expected.palette) return 'a different palette';
  let differing = 0;
  let first = -1;
  for (let i = 0; i < seen.pixels.length; i += 1) {
    if (seen.pixels[i] !== expected.pixels[i]) {
      if (first < 0) first = i;
      differing += 1;
    }
  }
  if (differing === 0) return '';
  return `${differing} pixels differ, the first at (${first % seen.width}, ${Math.floor(first / seen.width)})`;
}

// ------------------------------------------------------------ sound

// The samples of a mono 16-bit PCM WAV file, and its rate.
function readWav(bytes) {
  let at = 12;
  let rateHz = 0;
  while (at + 8 <= bytes.length) {
    const id = bytes.subarray(at, at + 4).toString('latin1');
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') rateHz = bytes.readUInt32LE(at + 12);
    if (id === 'data') {
      const data = bytes.subarray(at + 8, at + 8 + size);
      return { rateHz, samples: new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length)) };
    }
    at += 8 + size + (size & 1);
  }
  return { rateHz, samples: new Int16Array(0) };
}

// The tones of a recording, by the square wave's rising crossings of zero (as
// window_play_test.cpp hears the window's): a run of crossings one period
// apart is one tone; a change of period or a gap ends it.
function heardTones({ rateHz, samples }) {
  const threshold = 0.05 * 32767;
  const crossings = [];
  let below = false;
  for (let i = 1; i < samples.length; i += 1) {
    if (samples[i] < -threshold) below = true;
    else if (below && samples[i] > 0) {
      crossings.push(i - 1 + (0 - samples[i - 1]) / (samples[i] - samples[i - 1]));
      below = false;
    }
  }
  const tones = [];
  const finish = (first, last) => {
    if (last - first + 1 < 4) return;
    const span = crossings[last] - crossings[first];
    const frequencyHz = ((last - first) * rateHz) / span;
    tones.push({ frequencyHz, lengthMs: (span / rateHz + 1 / frequencyHz) * 1000 });
  };
  let first = 0;
  for (let i = 1; i < crossings.length; i += 1) {
    const period = crossings[i] - crossings[i - 1];
    let ends = period > rateHz / 50;
    if (i - first >= 2) {
      const before = crossings[i - 1] - crossings[i - 2];
      ends = ends || Math.abs(period - before) > 0.03 * before;
    }
    if (ends) {
      finish(first, i - 1);
      first = i;
    }
  }
  if (crossings.length) finish(first, crossings.length - 1);
  return tones;
}

// How the tones heard differ from those expected; empty when they are the same.
function toneDifference(heard, expected) {
  const describe = (tones) => tones.map((t) => `${t.frequencyHz.toFixed(1)} Hz ${t.lengthMs.toFixed(1)} ms`).join(', ');
  if (heard.length !== expected.length) return `${heard.length} tones instead of ${expected.length}: ${describe(heard)}`;
  for (let i = 0; i < heard.length; i += 1) {
    const want = expected[i];
    // The first and last edge of a tone fall up to a period inside its ends;
    // and a page's timers may end a wait late on a busy machine, so that the
    // next tone of a tune comes when its first milliseconds have been played.
    const slackMs = 2 + 2000 / want.frequencyHz + 10;
    if (Math.abs(heard[i].frequencyHz - want.frequencyHz) > 0.01 * want.frequencyHz ||
        Math.abs(heard[i].lengthMs - want.lengthMs) > slackMs) {
      return `tone ${i + 1}: ${describe([heard[i]])} instead of ${describe([want])}`;
    }
  }
  return '';
}

// ------------------------------------------------------------ native runs

function readDir(dir) {
  const files = {};
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (entry.isFile()) files[entry.name] = readFileSync(join(dir, entry.name));
  }
  return files;
}

// A headless run of the vormlin program as the page's runScript makes one.
function nativeRun(name, { script, clock, wav, words = [], files }) {
  const base = join(scratch, name);
  const run = join(base, 'run');
  const gameDir = join(base, 'game');
  mkdirSync(run, { recursive: true });
  mkdirSync(gameDir, { recursive: true });
  for (const [file, bytes] of Object.entries(files)) writeFileSync(join(gameDir, file), bytes);
  writeFileSync(join(base, 'script.txt'), script);
  const args = ['--headless', '--script', join(base, 'script.txt'), '--game-dir', gameDir];
  if (clock) args.push('--clock', clock);
  if (wav) args.push('--wav', join(run, 'sound.wav'));
  let status = 0;
  let stdout = '';
  let stderr = '';
  try {
    stdout = execFileSync(program, [...args, ...words], { cwd: run, encoding: 'utf8', stdio: 'pipe', timeout: 300000 });
  } catch (error) {
    status = error.status;
    stdout = error.stdout || '';
    stderr = error.stderr || '';
  }
  return { status, stdout, stderr, captures: readDir(run), game: readDir(gameDir) };
}

const b64 = (bytes) => Buffer.from(bytes).toString('base64');
const unb64 = (text) => Buffer.from(text, 'base64');

function filesOf(entries) {
  const files = {};
  for (const [name, from] of entries) files[name] = typeof from === 'string' ? readFileSync(from) : from;
  return files;
}

function oneLevel(levelFile, extra = []) {
  return filesOf([['NVLEVELS.LI', Buffer.from(`1\r\n${levelFile}\r\n`)], [levelFile, join(screensDir, levelFile)],
    ...extra]);
}

function campaignFiles() {
  const entries = [['NVLEVELS.LI', join(dataDir, 'NVLEVELS.LI')]];
  for (let n = 1; n <= 12; n += 1) {
    const file = `ARENA${String(n).padStart(2, '0')}.LEV`;
    entries.push([file, join(dataDir, file)]);
  }
  return filesOf(entries);
}

// ------------------------------------------------------------ the browser

async function withPage(body) {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 900, deviceScaleFactor: 1, mobile: false });
    try {
      await body(page, url);
    } finally {
      if (page.log.length) console.log(`page log:\n  ${page.log.slice(-30).join('\n  ')}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

// Both runs of one case, every output compared.
function compareRuns(name, native, web) {
  check(web.status === native.status, `${name}: status ${web.status} in the page, ${native.status} natively`);
  const webStdout = web.stdout.map((line) => `${line}\n`).join('');
  check(webStdout === native.stdout, `${name}: the text mirror differs:\n${webStdout}\n---\n${native.stdout}`);
  for (const [where, nativeFiles, webFiles] of [['captures', native.captures, web.captures], ['game', native.game, web.game]]) {
    const names = Object.keys(nativeFiles).sort();
    check(JSON.stringify(Object.keys(webFiles).sort()) === JSON.stringify(names),
      `${name}: ${where} files ${Object.keys(webFiles).sort()} in the page, ${names} natively`);
    for (const file of names) {
      if (!webFiles[file]) continue;
      const webBytes = unb64(webFiles[file]);
      if (file.endsWith('.png')) {
        const difference = pictureDifference(webBytes, nativeFiles[file]);
        check(difference === '', `${name}: ${file}: ${difference}`);
      } else {
        check(webBytes.equals(nativeFiles[file]), `${name}: ${file} differs (${webBytes.length} bytes, ${nativeFiles[file].length} natively)`);
      }
    }
  }
}

// ------------------------------------------------------------ the groups

async function scripted() {
  const damagedLevel = readFileSync(join(dataDir, 'ARENA01.LEV')).subarray(0, 300);
  const damagedLogo = readFileSync(join(dataDir, 'kru-lr.bmp')).subarray(0, 2000);
  const cases = [
    { name: 'campaign', script: readFileSync(join(levelsDir, 'CAMPAIGN.script'), 'utf8'), words: ['/NOLOGO'],
      files: campaignFiles(), wav: true },
    { name: 'victory', script: readFileSync(join(screensDir, 'victory.script'), 'utf8'), words: ['/NOLOGO'],
      files: oneLevel('EXIT.LEV'), wav: true },
    { name: 'game over', script: readFileSync(join(screensDir, 'gameover-best.script'), 'utf8'), words: ['/NOLOGO'],
      files: oneLevel('TRAP.LEV'), wav: true },
    { name: 'logo', script: readFileSync(join(screensDir, 'logo.script'), 'utf8'),
      files: oneLevel('TRAP.LEV', [['kru-lr.bmp', join(dataDir, 'kru-lr.bmp')]]), wav: true },
    { name: 'late clock', script: readFileSync(join(screensDir, 'gameover-low.script'), 'utf8'), words: ['/NOLOGO'],
      clock: '23:59:58.50', files: oneLevel('TRAP.LEV', [['TOPSCORE.ASC', join(screensDir, 'TEN.ASC')]]) },
    { name: 'damaged level', script: readFileSync(join(levelsDir, 'ARENA01.script'), 'utf8'), words: ['/NOLOGO'],
      files: filesOf([['NVLEVELS.LI', join(dataDir, 'NVLEVELS.LI')], ['ARENA01.LEV', damagedLevel]]) },
    { name: 'damaged scores and logo', script: readFileSync(join(screensDir, 'logo.script'), 'utf8'),
      files: oneLevel('TRAP.LEV', [['kru-lr.bmp', damagedLogo], ['TOPSCORE.ASC', Buffer.from('12\r\nAda\r\nx\x00\xff')]]) },
    { name: 'no index', script: 'wait 2\ncells none.cells\n', files: {} },
  ];
  await withPage(async (page, url) => {
    await page.goto(url);
    for (const one of cases) {
      const native = nativeRun(one.name.replace(/ /g, '-'), one);
      const files = {};
      for (const [name, bytes] of Object.entries(one.files)) files[name] = b64(bytes);
      const started = Date.now();
      const web = await page.evaluate(`vormlin.runScript(${JSON.stringify({ script: one.script, clock: one.clock,
        wav: !!one.wav, words: one.words || [], files })})`);
      console.log(`${one.name}: ${Object.keys(native.captures).length} captures, ${Date.now() - started} ms in the page`);
      compareRuns(one.name, native, web);
    }
  });
}

// The keys of one stretch of play, pressed together, and the picture both
// runs show afterwards (window_play_test.cpp plays the same plan in a window).
const Plan = [
  { keys: [], capture: 'menu', wait: 12 },
  { keys: ['S'], capture: 'level1', wait: 10 },
  { keys: ['d', 'd', 'd', 's', 's', 's'], capture: 'moves', wait: 2 },
  { keys: ['d', 'd', 'w', 'w', 'd', 'd', 'a', 'a', 'w'], capture: 'reward', wait: 1 },
  { keys: [], capture: 'level2', wait: 10 },
  { keys: ['ESC'], capture: 'menu2', wait: 12 },
];
// A game lost on the traps, with a name for the empty table.
const NamePlan = [
  { keys: [], capture: 'title', wait: 3 },
  { keys: ['S'], capture: 'trap-level', wait: 10 },
  { keys: ['d', 'd', 'd'], capture: 'name-panel', wait: 2 },
  { keys: ['A', 'd', 'a'], capture: 'name-typed', wait: 0.5 },
  // The failure messages are drawn at random: no picture of them.
  { keys: ['ENTER'], capture: null, wait: 5 },
  { keys: ['SPACE'], capture: 'title-again', wait: 3 },
];

// With `cells`, each capture's cells text too (NAME.cells).
function planScript(plan, last, { cells = false } = {}) {
  let script = '';
  for (const stretch of plan) {
    for (const key of stretch.keys) script += `key ${key}\n`;
    script += `wait ${stretch.wait}\n`;
    if (stretch.capture) script += `shot ${stretch.capture}.png\n`;
    if (stretch.capture && cells) script += `cells ${stretch.capture}.cells\n`;
  }
  return script + last;
}

// Presses each stretch's keys with real key events (or gives them with
// `input`) and waits for the page to show the headless run's picture.
async function playPlan(page, plan, native, name, input = (key) => page.press(key)) {
  for (const stretch of plan) {
    for (const key of stretch.keys) await input(key);
    if (!stretch.capture) {
      await new Promise((done) => setTimeout(done, stretch.wait * 1000));
      continue;
    }
    const expected = native.captures[`${stretch.capture}.png`];
    let difference = 'no picture';
    let shot = null;
    const deadline = Date.now() + 30000;
    while (Date.now() < deadline) {
      shot = await page.evaluate('vormlin.screenshot()');
      difference = shot ? pictureDifference(unb64(shot), expected) : 'no picture';
      if (difference === '') break;
      await new Promise((done) => setTimeout(done, 40));
    }
    if (!check(difference === '', `${name}: ${stretch.capture}: ${difference}`)) {
      // Kept for a look: both pictures.
      const kept = mkdtempSync(join(tmpdir(), 'vormlin-web-failed-'));
      if (shot) writeFileSync(join(kept, `${stretch.capture}-page.png`), unb64(shot));
      writeFileSync(join(kept, `${stretch.capture}-headless.png`), expected);
      console.log(`the pictures are in ${kept}`);
      return false;
    }
    console.log(`${name}: ${stretch.capture} as in the headless run`);
  }
  return true;
}

async function startGame(page, url) {
  await page.goto(url);
  check(await page.evaluate("!document.getElementById('gate').hidden"), 'the start gate shows before a key');
  check(!(await page.evaluate('vormlin.state().started')), 'the game waits for a key or a click');
  await page.press('x');
  await page.until('vormlin.state().running');
  check(await page.evaluate("document.getElementById('gate').hidden"), 'the start gate goes with the first key');
}

// The game's first picture shows under the start gate before any key; the
// gate holds the game's clock, so the logo is held its two seconds from the
// key, however long the gate stood.
async function pictureUnderTheGate(page, url) {
  const native = nativeRun('logo', { script: 'wait 0.5\nshot logo.png\n', files: readDir(dataDir) });
  await page.goto(url);
  await page.until('vormlin.state().frames > 0 && vormlin.screenshot() !== null', 10000)
    .catch(() => check(false, 'the gate: the game shows a picture before any key'));
  await new Promise((done) => setTimeout(done, 3000));
  const held = await page.evaluate('vormlin.state()');
  check(!held.started && !held.running, `the gate: the game waits for the key (${JSON.stringify([held.started, held.running])})`);
  const under = unb64(await page.evaluate('vormlin.screenshot()'));
  const difference = pictureDifference(under, native.captures['logo.png']);
  check(difference === '', `the gate: the logo under it, as in the headless run: ${difference}`);
  await page.press('x');
  await page.until('vormlin.state().running');
  await new Promise((done) => setTimeout(done, 1000));
  check(unb64(await page.evaluate('vormlin.screenshot()')).equals(under), 'the gate: the logo still held a second after the key');
  await page.until('vormlin.state().frames > 3', 10000)
    .catch(() => check(false, 'the gate: the wipe follows the logo after its two seconds'));
}

async function keys() {
  await withPage(pictureUnderTheGate);
  const hallFiles = readDir(windowPlayDir);
  const native = nativeRun('keys', { script: planScript(Plan, 'key ESC\nwait 2\n'),
    files: hallFiles, words: ['/NOLOGO'], wav: true });
  const trapFiles = oneLevel('TRAP.LEV');
  const nameNative = nativeRun('name', { script: planScript(NamePlan, ''), files: trapFiles, words: ['/NOLOGO'] });
  await withPage(async (page, url) => {
    await page.goto(url);
    const files = {};
    for (const [name, bytes] of Object.entries(hallFiles)) files[name] = b64(bytes);
    const loaded = page.browser.waitFor('Page.loadEventFired', page.sessionId);
    await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(files)}, 'window_play')`);
    await loaded;
    await startGame(page, `${url}?levels=window_play&args=/NOLOGO&record=1`);
    const quiet = await page.evaluate('vormlin.state()');
    if (await playPlan(page, Plan, native, 'keys')) {
      // The level's effects reached the audio output, which is let go of again once quiet.
      const played = await page.evaluate('vormlin.state()');
      check(played.heardBuffers > quiet.heardBuffers, `keys: the tones were heard (${played.heardBuffers} buffers of sound)`);
      // Tone by tone, what the audio output played is what the headless run recorded.
      const recording = await page.evaluate('vormlin.recording()');
      const bytes = unb64(recording.samples);
      const output = { rateHz: recording.rateHz, samples: new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)) };
      const difference = toneDifference(heardTones(output), heardTones(readWav(native.captures['sound.wav'])));
      check(difference === '', `keys: the sound: ${difference}`);
      if (difference === '') console.log(`keys: ${heardTones(output).length} tones as in the headless run`);
      await page.until('!vormlin.state().audioRunning', 10000);
      // Alt+Enter goes to full screen and back, and the game never sees it.
      const before = await page.evaluate('vormlin.screenshot()');
      await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter',
        windowsVirtualKeyCode: 13, modifiers: 1 });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, modifiers: 1 });
      await page.until('vormlin.state().fullscreen', 5000).catch(() => check(false, 'keys: Alt+Enter went to full screen'));
      await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Enter', code: 'Enter',
        windowsVirtualKeyCode: 13, modifiers: 1 });
      await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, modifiers: 1 });
      await page.until('!vormlin.state().fullscreen', 5000).catch(() => check(false, 'keys: Alt+Enter left full screen'));
      check((await page.evaluate('vormlin.screenshot()')) === before, 'keys: Alt+Enter does not reach the game');
      // Escape on the menu ends the game on its exit banner, whose text goes
      // to the page's standard output as the program's does.
      await page.press('ESC');
      await page.until('vormlin.state().status === 0', 10000).catch(() => check(false, 'keys: the game ended with status 0'));
      const printed = await page.evaluate('vormlin.state().stdout');
      check(printed === native.stdout, `keys: the exit banner as in the program:\n${printed}\n---\n${native.stdout}`);
      check(await page.evaluate("!document.getElementById('ending').hidden"), 'keys: the page offers to play again');
    }

    const trap = {};
    for (const [name, bytes] of Object.entries(trapFiles)) trap[name] = b64(bytes);
    const loadedTrap = page.browser.waitFor('Page.loadEventFired', page.sessionId);
    await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(trap)}, 'trap')`);
    await loadedTrap;
    await startGame(page, `${url}?levels=trap&args=/NOLOGO`);
    if (await playPlan(page, NamePlan, nameNative, 'name')) {
      await page.evaluate('vormlin.saving()');
      const table = await page.evaluate("vormlin.gameFile('TOPSCORE.ASC')");
      check(table && unb64(table).equals(nameNative.game['TOPSCORE.ASC']), 'name: the score table is the headless run\'s');
    }
  });
}

async function scores() {
  const trapFiles = oneLevel('TRAP.LEV');
  const native = nativeRun('scores', { script: planScript(NamePlan, ''), files: trapFiles, words: ['/NOLOGO'] });
  await withPage(async (page, url) => {
    await page.goto(url);
    const trap = {};
    for (const [name, bytes] of Object.entries(trapFiles)) trap[name] = b64(bytes);
    const loaded = page.browser.waitFor('Page.loadEventFired', page.sessionId);
    await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(trap)}, 'trap')`);
    await loaded;
    const setUrl = `${url}?levels=trap&args=/NOLOGO`;
    await startGame(page, setUrl);
    await page.until("vormlin.gameFile('NVLEVELS.LI') !== null");
    check(await page.evaluate("vormlin.gameFile('TOPSCORE.ASC') === null"), 'a new level set starts without scores');
    if (!(await playPlan(page, NamePlan, native, 'scores'))) return;
    await page.evaluate('vormlin.saving()');
    const want = native.game['TOPSCORE.ASC'];
    // Reloaded, the game starts on the table it saved.
    await startGame(page, setUrl);
    const table = await page.until("vormlin.gameFile('TOPSCORE.ASC')");
    check(unb64(table).equals(want), 'the score table survives a reload');
    // The bundled levels keep a table of their own.
    await startGame(page, url);
    await page.until("vormlin.gameFile('NVLEVELS.LI') !== null");
    check(await page.evaluate("vormlin.gameFile('TOPSCORE.ASC') === null"), 'the bundled levels have their own table');
  });
}

async function levels() {
  await withPage(async (page, url) => {
    await page.goto(url);
    // A folder without an index is refused, with a message that says why.
    const level = { 'ARENA01.LEV': b64(readFileSync(join(dataDir, 'ARENA01.LEV'))) };
    const refused = await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(level)}, 'no index')`);
    check(refused === false, 'a folder without an index is refused');
    const message = await page.evaluate('vormlin.state().message');
    check(/level index/.test(message) && message.includes('NVLEVELS.LI'), `the message names the index: "${message}"`);
    // A folder with one plays its own level (the headless run's first picture of it).
    const files = readDir(windowPlayDir);
    const native = nativeRun('levels', { script: planScript(Plan.slice(0, 2), ''), files, words: ['/NOLOGO'] });
    const given = {};
    for (const [name, bytes] of Object.entries(files)) given[name] = b64(bytes);
    const loaded = page.browser.waitFor('Page.loadEventFired', page.sessionId);
    await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(given)}, 'halls')`);
    await loaded;
    check((await page.evaluate('vormlin.state().levelSet')) === 'halls', 'the page plays the level set kept');
    await startGame(page, `${url}?levels=halls&args=/NOLOGO`);
    await playPlan(page, Plan.slice(0, 2), native, 'levels');

    // Damaged files in a folder: the logo cut short, a score table that is
    // no table. The page shows what the program shows, and keeps the file as it does.
    const damaged = oneLevel('TRAP.LEV', [['kru-lr.bmp', readFileSync(join(dataDir, 'kru-lr.bmp')).subarray(0, 3000)],
      ['TOPSCORE.ASC', Buffer.from('7\r\nBo\r\n\x00\x01\x02 not a number\r\n')]]);
    const damagedPlan = [{ keys: [], capture: 'title', wait: 16 }, { keys: ['S'], capture: 'level', wait: 10 }];
    const damagedNative = nativeRun('damaged', { script: planScript(damagedPlan, ''), files: damaged });
    const damagedGiven = {};
    for (const [name, bytes] of Object.entries(damaged)) damagedGiven[name] = b64(bytes);
    const loadedDamaged = page.browser.waitFor('Page.loadEventFired', page.sessionId);
    await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(damagedGiven)}, 'damaged')`);
    await loadedDamaged;
    await startGame(page, `${url}?levels=damaged`);
    if (await playPlan(page, damagedPlan, damagedNative, 'damaged files')) {
      const table = await page.evaluate("vormlin.gameFile('TOPSCORE.ASC')");
      check(table && unb64(table).equals(damagedNative.game['TOPSCORE.ASC']), 'damaged files: the score file as the program leaves it');
    }
  });
}

// ------------------------------------------------------------ touch screens

async function useTouchScreen(page, widthPx, heightPx) {
  await page.send('Emulation.setDeviceMetricsOverride', { width: widthPx, height: heightPx, deviceScaleFactor: 3,
    mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

// Where the picture stands in the window: the canvas, and the picture on it.
async function pictureRect(page) {
  return page.evaluate(`(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    const box = vormlin.pictureBox() || { x: 0, y: 0, width: canvas.width, height: canvas.height };
    return { x: canvas.left + box.x, y: canvas.top + box.y, width: box.width, height: box.height };
  })()`);
}

async function touchAt(page, points) {
  const [first, ...rest] = points;
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
  for (const point of rest) await page.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point] });
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function tapElement(page, selector) {
  const rect = await page.evaluate(`document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect().toJSON()`);
  await touchAt(page, [{ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 }]);
}

// The cell of a title menu item (S, I, C, ESC) in a cells capture.
function menuItemCell(cells, key) {
  const rows = cells.toString('utf8').split('\n');
  const row = rows.findIndex((text) => text.trimStart().startsWith(`${key} > `));
  return { row, column: rows[row].length - rows[row].trimStart().length + key.length + 3, rows: 25,
    columns: [...rows[0]].length };
}

const SwipeDirections = { w: [0, -1], a: [-1, 0], s: [0, 1], d: [1, 0] };

// A player's touches for the keys of a plan: w, a, s, d swipes on the
// picture; SPACE a tap on it; a title menu item tapped where it stands; Esc,
// Enter and R on the page's keys; while the phone's keyboard is up, its keys.
function touchInput(page, menuCells) {
  return async (key) => {
    const typing = await page.evaluate("document.activeElement && document.activeElement.classList.contains('typing')");
    if (typing) {
      if (key === 'ENTER' || key === 'BACKSPACE') await page.press(key);
      else await page.send('Input.insertText', { text: key });
      return;
    }
    const picture = await pictureRect(page);
    const middle = { x: picture.x + picture.width / 2, y: picture.y + picture.height / 2 };
    if (SwipeDirections[key]) {
      const [across, down] = SwipeDirections[key];
      const reach = picture.width / 5;
      await touchAt(page, [middle, { x: middle.x + (across * reach) / 2, y: middle.y + (down * reach) / 2 },
        { x: middle.x + across * reach, y: middle.y + down * reach }]);
    } else if (key === 'SPACE') {
      await touchAt(page, [middle]);
    } else if (['S', 'I', 'C'].includes(key)) {
      const cell = menuItemCell(menuCells, key);
      await touchAt(page, [{ x: picture.x + ((cell.column + 0.5) * picture.width) / cell.columns,
        y: picture.y + ((cell.row + 0.5) * picture.height) / cell.rows }]);
    } else {
      const button = { ESC: '.pad .esc', ENTER: '.pad .enter', r: '.pad .retry' }[key];
      if (!button) throw new Error(`no touch for ${key}`);
      await tapElement(page, button);
    }
  };
}

// The whole picture in the window, every key of the pad in it too, none over
// the picture or another, each big enough for a finger.
async function checkLayout(page, what) {
  const seen = await page.evaluate(`(() => {
    const rect = (e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height }; };
    return { widthPx: document.documentElement.clientWidth, heightPx: document.documentElement.clientHeight,
      canvas: rect(document.getElementById('canvas')),
      keys: [...document.querySelectorAll('.pad button')].filter((e) => !e.hidden)
        .map((e) => ({ name: e.getAttribute('aria-label'), ...rect(e) })) };
  })()`);
  const picture = await pictureRect(page);
  const inside = (r) => r.x >= 0 && r.y >= 0 && r.x + r.width <= seen.widthPx + 0.5 && r.y + r.height <= seen.heightPx + 0.5;
  const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  check(inside(picture) && picture.width >= 300, `${what}: the whole picture in the window (${JSON.stringify(picture)})`);
  check(seen.keys.length >= 8, `${what}: the pad shows its keys (${seen.keys.length})`);
  for (const key of seen.keys) {
    check(inside(key), `${what}: ${key.name} in the window (${JSON.stringify(key)})`);
    check(!overlap(key, seen.canvas), `${what}: ${key.name} not over the picture`);
    check(key.width >= 32 && key.height >= 32, `${what}: ${key.name} big enough (${key.width}x${key.height})`);
    for (const other of seen.keys) {
      if (other !== key && overlap(key, other)) check(false, `${what}: ${key.name} over ${other.name}`);
    }
  }
}

async function keepLevels(page, files, set) {
  const given = {};
  for (const [name, bytes] of Object.entries(files)) given[name] = b64(bytes);
  const loaded = page.browser.waitFor('Page.loadEventFired', page.sessionId);
  // The page goes to the kept set at once, maybe before it has answered.
  await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(given)}, ${JSON.stringify(set)})`).catch((error) => {
    if (!/navigated or closed/.test(error.message)) throw error;
  });
  await loaded;
}

async function tapToStart(page, url) {
  await page.goto(url);
  check(await page.evaluate("document.documentElement.classList.contains('touch')"), 'a touch screen gets the pad');
  await tapElement(page, '#gate');
  await page.until('vormlin.state().running');
}

// The information pages and the credits, by touch.
const PagesPlan = [
  { keys: [], capture: 'menu', wait: 12 },
  { keys: ['I'], capture: 'info0', wait: 1 },
  { keys: ['d'], capture: 'info1', wait: 1 },
  { keys: ['a'], capture: 'info0-again', wait: 1 },
  { keys: ['SPACE'], capture: 'back', wait: 1 },
  { keys: ['C'], capture: 'credits', wait: 1 },
  { keys: ['SPACE'], capture: 'back-again', wait: 1 },
];
// A name typed on the phone's keyboard, a wrong letter taken back.
const TouchNamePlan = [
  { keys: ['A', 'd', 'x', 'BACKSPACE', 'a'], capture: 'name-typed', wait: 0.5 },
  { keys: ['ENTER'], capture: null, wait: 5 },
  { keys: ['SPACE'], capture: 'title-again', wait: 3 },
];
const LayoutSizes = [[360, 640], [640, 360], [390, 844], [844, 390], [768, 1024], [1024, 768]];

async function touch() {
  const hallFiles = readDir(windowPlayDir);
  const native = nativeRun('touch', { script: planScript(Plan, '', { cells: true }), files: hallFiles,
    words: ['/NOLOGO'] });
  const trapFiles = oneLevel('TRAP.LEV');
  const namePlan = [...NamePlan.slice(0, 3), ...TouchNamePlan];
  const nameNative = nativeRun('touch-name', { script: planScript(namePlan, '', { cells: true }), files: trapFiles,
    words: ['/NOLOGO'] });
  const pagesNative = nativeRun('touch-pages', { script: planScript(PagesPlan, ''), files: hallFiles,
    words: ['/NOLOGO'] });
  const menuCells = native.captures['menu.cells'];
  await withPage(async (page, url) => {
    await page.goto(url);
    await keepLevels(page, hallFiles, 'window_play');
    for (const [widthPx, heightPx] of [[390, 844], [844, 390]]) {
      const name = `touch ${widthPx}x${heightPx}`;
      await useTouchScreen(page, widthPx, heightPx);
      await tapToStart(page, `${url}?levels=window_play&args=/NOLOGO`);
      if (!(await playPlan(page, Plan, native, name, touchInput(page, menuCells)))) return;
      await checkLayout(page, name);
    }
    for (const [widthPx, heightPx] of LayoutSizes) {
      await useTouchScreen(page, widthPx, heightPx);
      await page.until(`document.documentElement.clientWidth === ${widthPx}`);
      await page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
      await checkLayout(page, `the title at ${widthPx}x${heightPx}`);
    }

    await useTouchScreen(page, 390, 844);
    await tapToStart(page, `${url}?levels=window_play&args=/NOLOGO`);
    await playPlan(page, PagesPlan, pagesNative, 'touch pages', touchInput(page, menuCells));

    await keepLevels(page, trapFiles, 'trap');
    await tapToStart(page, `${url}?levels=trap&args=/NOLOGO`);
    if (!(await playPlan(page, NamePlan.slice(0, 3), nameNative, 'touch name', touchInput(page, menuCells)))) return;
    // A tap on the name panel brings up the phone's keyboard.
    await page.until("vormlin.reader.mirror().includes('Enter your name:')");
    await tapElement(page, '#canvas');
    await page.until("document.activeElement.classList.contains('typing')", 5000)
      .catch(() => check(false, 'touch name: a tap on the name panel brings up the keyboard'));
    if (await playPlan(page, TouchNamePlan, nameNative, 'touch name', touchInput(page, menuCells))) {
      await page.evaluate('vormlin.saving()');
      const table = await page.evaluate("vormlin.gameFile('TOPSCORE.ASC')");
      check(table && unb64(table).equals(nameNative.game['TOPSCORE.ASC']), 'touch name: the score table is the headless run\'s');
    }
  });
}

// ------------------------------------------------------------ gamepads and settings

// A synthetic standard gamepad at `index` of navigator.getGamepads, its
// buttons and axes set by the test; `held` buttons are down as it is plugged in.
function plugPad(page, index, held = []) {
  return page.evaluate(`(() => {
    window.testPads = window.testPads || [null, null, null, null];
    const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: ${JSON.stringify(held)}.includes(i), touched: false,
      value: ${JSON.stringify(held)}.includes(i) ? 1 : 0 }));
    testPads[${index}] = { index: ${index}, id: 'Test pad ${index}', connected: true, mapping: 'standard', timestamp: 0,
      buttons, axes: [0, 0, 0, 0] };
    navigator.getGamepads = () => testPads;
    window.dispatchEvent(new Event('gamepadconnected'));
  })()`);
}
const unplugPad = (page, index) => page.evaluate(`testPads[${index}] = null;
  window.dispatchEvent(new Event('gamepaddisconnected'))`);
// Two frames: the page has looked at the pads since.
const padFrames = (page) => page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
async function padButton(page, index, button, down) {
  await page.evaluate(`testPads[${index}].buttons[${button}] = { pressed: ${down}, touched: ${down}, value: ${down ? 1 : 0} }`);
  await padFrames(page);
}
async function padStick(page, index, axis, value) {
  await page.evaluate(`testPads[${index}].axes[${axis}] = ${value}`);
  await padFrames(page);
}

// The gamepad's keys: the D-pad for a and d, the stick for w and s (with a
// push short of half way, and one that never came back to the centre, typing
// nothing more), B for ESC; the title's S from the keyboard.
function padInput(page, pad) {
  return async (key) => {
    const dpad = { a: 14, d: 15 }[key];
    const stick = { w: -1, s: 1 }[key];
    if (dpad !== undefined) {
      await padButton(page, pad.index, dpad, true);
      await padButton(page, pad.index, dpad, false);
    } else if (stick !== undefined) {
      for (const value of [0.4 * stick, stick, 0.3 * stick, 0.9 * stick, 0.1 * stick, 0]) {
        await padStick(page, pad.index, 1, value);
      }
    } else if (key === 'ESC') {
      await padButton(page, pad.index, 1, true);
      await padButton(page, pad.index, 1, false);
    } else {
      await page.press(key);
    }
  };
}

async function pads() {
  const hallFiles = readDir(windowPlayDir);
  const native = nativeRun('pads', { script: planScript(Plan, ''), files: hallFiles, words: ['/NOLOGO'] });
  const arrowsPlan = [...Plan.slice(0, 2), { keys: ['RIGHT', 'RIGHT', 'RIGHT', 'k', 'DOWN', 'DOWN'], capture: 'moves', wait: 2 }];
  await withPage(async (page, url) => {
    await page.goto(url);
    await keepLevels(page, hallFiles, 'window_play');
    const setUrl = `${url}?levels=window_play&args=/NOLOGO`;
    await startGame(page, setUrl);
    // Plugged in after the page started; unplugged, and another one plugged
    // in with a button down, which types nothing until it is let go of.
    const pad = { index: 0 };
    await plugPad(page, 0);
    await padFrames(page);
    if (!(await playPlan(page, Plan.slice(0, 3), native, 'gamepad', padInput(page, pad)))) return;
    await unplugPad(page, 0);
    await padFrames(page);
    check((await page.evaluate('vormlin.gamepads().length')) === 0, 'gamepad: an unplugged pad is let go of');
    await plugPad(page, 2, [0, 15]);
    await padFrames(page);
    await padButton(page, 2, 0, false);
    await padButton(page, 2, 15, false);
    pad.index = 2;
    check(JSON.stringify(await page.evaluate('vormlin.gamepads()')) === '[2]', 'gamepad: a pad plugged in is read');
    if (!(await playPlan(page, Plan.slice(3), native, 'gamepad', padInput(page, pad)))) return;

    // The settings: the window's defaults at first, then changed in the
    // panel and kept over a reload.
    await page.goto(url);
    const panel = `(() => { const $ = (id) => document.getElementById(id);
      return { volume: $('volume').value, sound: $('sound').checked, square: $('square').checked,
        integer: $('integer').checked, arrows: $('arrows').checked, keys: $('keys').value }; })()`;
    const defaults = { volume: '100', sound: true, square: false, integer: false, arrows: false, keys: '' };
    check(JSON.stringify(await page.evaluate(panel)) === JSON.stringify(defaults), 'settings: the window\'s defaults at first');
    await page.evaluate(`(() => { const $ = (id) => document.getElementById(id);
      $('volume').value = '40'; $('volume').dispatchEvent(new Event('input'));
      for (const id of ['sound', 'square', 'integer', 'arrows']) $(id).click();
      $('keys').value = 'k = s\\nnot a binding'; $('keys').dispatchEvent(new Event('input')); })()`);
    check(/line 2/.test(await page.evaluate("document.getElementById('keys-problem').textContent")),
      'settings: a line that binds nothing is named');
    const changed = { volume: '40', sound: false, square: true, integer: true, arrows: true, keys: 'k = s\nnot a binding' };
    await startGame(page, setUrl);
    check(JSON.stringify(await page.evaluate(panel)) === JSON.stringify(changed), 'settings: kept over a reload');
    check((await page.evaluate('vormlinSettings.gain()')) === 0, 'settings: no sound with the sound off');
    // The arrows walk, and k steps down.
    await playPlan(page, arrowsPlan, native, 'settings');
    const box = await page.evaluate('vormlin.pictureBox()');
    check(box && box.width % 320 === 0 && box.height % 200 === 0 && box.width / box.height === 1.6,
      `settings: square pixels by whole factors (${JSON.stringify(box)})`);
    // A damaged record keeps what is sound in it.
    await page.evaluate(`localStorage.setItem('vormlin-settings', '{"volume":"loud","sound":1,"square":true,"keys":7}')`);
    await page.reload();
    check(JSON.stringify(await page.evaluate(panel)) === JSON.stringify({ ...defaults, square: true }),
      'settings: a damaged record falls back to the defaults');
    await page.evaluate("document.getElementById('settings-reset').click()");
    await page.reload();
    check(JSON.stringify(await page.evaluate(panel)) === JSON.stringify(defaults), 'settings: back to the defaults');
  });
}

// ------------------------------------------------------------ the screen reader

// The words a row of cells is said with (the page's reader leaves out the blocks of drawings).
const spokenRow = (row) => row.replace(/[\u2580-\u259f]/g, ' ').replace(/ +/g, ' ').trim();

async function reader() {
  const hallFiles = readDir(windowPlayDir);
  const plan = [...Plan.slice(0, 2), { keys: ['d'], capture: 'moved', wait: 1 }];
  const native = nativeRun('reader', { script: planScript(plan, '', { cells: true }), files: hallFiles,
    words: ['/NOLOGO'] });
  const cells = (name) => native.captures[`${name}.cells`].toString('utf8');
  await withPage(async (page, url) => {
    await page.goto(url);
    await keepLevels(page, hallFiles, 'window_play');
    await startGame(page, `${url}?levels=window_play&args=/NOLOGO`);
    const mirrorShows = async (name) => {
      const shown = await page.until(`vormlin.reader.mirror() === ${JSON.stringify(cells(name))}`, 30000)
        .catch(() => false);
      return check(shown, `reader: the text of ${name} is the headless cells:\n${await page.evaluate('vormlin.reader.mirror()')}\n---\n${cells(name)}`);
    };
    if (!(await mirrorShows('menu'))) return;
    check(await page.evaluate("document.getElementById('spoken').getAttribute('aria-live') === 'polite'"),
      'reader: the live region is polite');
    let said = await page.evaluate('vormlin.reader.said().length');
    await page.press('S');
    if (!(await mirrorShows('level1'))) return;
    await page.until(`vormlin.reader.said().length > ${said}`);
    const started = (await page.evaluate('vormlin.reader.said()')).slice(said).join('\n');
    check(started.includes('Level 1: Key Corridor') && !started.includes('#####'),
      `reader: a new level says its words, not its drawing: "${started}"`);
    // A move says the rows it changed, and only those.
    await new Promise((done) => setTimeout(done, 500));
    said = await page.evaluate('vormlin.reader.said().length');
    await page.press('d');
    if (!(await mirrorShows('moved'))) return;
    await page.until(`vormlin.reader.said().length > ${said}`);
    const before = cells('level1').split('\n');
    const expected = cells('moved').split('\n').filter((row, i) => row !== before[i]).map(spokenRow).join('\n');
    const spoken = (await page.evaluate('vormlin.reader.said()')).slice(said).join('\n');
    check(spoken === expected, `reader: a move says what changed: "${spoken}" instead of "${expected}"`);
    // Alt+H says what is around the hero, and the game never sees it.
    const rows = cells('moved').split('\n');
    const row = rows.findIndex((text) => text.includes('@'));
    const column = [...rows[row]].indexOf('@');
    const shot = await page.evaluate('vormlin.screenshot()');
    await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'h', code: 'KeyH', windowsVirtualKeyCode: 72, modifiers: 1 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'h', code: 'KeyH', windowsVirtualKeyCode: 72, modifiers: 1 });
    const around = (await page.evaluate('vormlin.reader.said()')).pop();
    check(around.startsWith(`Around the hero, row ${row + 1}, column ${column + 1}: up: `) && around.includes('wall'),
      `reader: Alt+H says what is around the hero: "${around}"`);
    await new Promise((done) => setTimeout(done, 300));
    check((await page.evaluate('vormlin.screenshot()')) === shot, 'reader: Alt+H does not reach the game');
    // Every control of the page has a name a screen reader says.
    const unnamed = await page.evaluate(`[...document.querySelectorAll('button, input, textarea, select')]
      .filter((e) => !(e.getAttribute('aria-label') || e.textContent.trim() || e.closest('label')))
      .map((e) => e.outerHTML)`);
    check(unnamed.length === 0, `reader: every control is named (${unnamed.join(' ')})`);
  });
}

// The editor's pointer session (tests/e2e/editor/pointer.script) played in
// the page with the mouse's and then with a finger's events: each saves the
// level the program's headless run of the script saves. With the mouse, the
// live verdict and a test play and back as well; with the finger, on a phone's
// screen, the script's keys are the page's own keys (Undo, Save, Esc), and its
// D-pad moves the editor's cursor.
async function editor() {
  const sessionDir = join(source, 'tests', 'e2e', 'editor');
  const steps = [];
  for (const line of readFileSync(join(sessionDir, 'pointer.script'), 'utf8').split('\n')) {
    const words = line.trim().split(/\s+/);
    if (words[0] === 'pointer') steps.push({ pointer: words[1], row: Number(words[2]), column: Number(words[3]) });
    if (words[0] === 'key') steps.push({ key: words[1] });
  }
  const golden = readFileSync(join(sessionDir, 'pointer.LEV'));
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  await withPage(async (page, url) => {
    for (const way of ['mouse', 'touch']) {
      const file = way === 'mouse' ? 'MOUSE.LEV' : 'TOUCH.LEV';
      if (way === 'touch') await useTouchScreen(page, 390, 844);
      await startGame(page, `${url}?sound=0&args=${encodeURIComponent(`--edit ${file}`)}`);
      await page.until("vormlin.state().frames > 0");
      await pause(200);
      const picture = JSON.parse(await page.evaluate(`JSON.stringify((() => {
        const box = document.getElementById('canvas').getBoundingClientRect();
        const at = vormlin.pictureBox();
        return { x: box.left + at.x, y: box.top + at.y, width: at.width, height: at.height };
      })())`));
      const point = (step) => ({ x: picture.x + ((step.column - 0.5) * picture.width) / 40,
        y: picture.y + ((step.row - 0.5) * picture.height) / 25 });
      // With the mouse the editor stays open for the verdict and test play: the closing Escape comes last.
      const leaves = steps.length > 0 && steps[steps.length - 1].key === 'ESC';
      for (const step of way === 'mouse' && leaves ? steps.slice(0, -1) : steps) {
        if (step.key === 'ESC' && way === 'touch') {
          // The D-pad's right moves the cursor one column (row 24 says where it is).
          const cursorRow = "vormlin.reader.mirror().split('\\n')[23]";
          const before = await page.evaluate(cursorRow);
          await tapElement(page, 'button.right');
          const moved = await page.until(`${cursorRow} !== ${JSON.stringify(before)}`, 5000).then(() => true, () => false);
          check(moved, `the D-pad moves the editor's cursor in the page:\n${await page.evaluate('vormlin.reader.mirror()')}`);
        }
        if (step.key && way === 'touch') {
          const padKey = { u: '.context.undo', s: '.context.save', ESC: 'button.esc' }[step.key];
          check(padKey, `the page has a key of its own for the editor's ${step.key}`);
          await tapElement(page, padKey);
        } else if (step.key) {
          await page.press(step.key);
        } else if (way === 'mouse') {
          const { x, y } = point(step);
          if (step.pointer !== 'release') {
            await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y,
              buttons: step.pointer === 'drag' ? 1 : 0, button: step.pointer === 'drag' ? 'left' : 'none' });
          }
          if (step.pointer === 'press') {
            await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1 });
          }
          if (step.pointer === 'release') {
            await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1 });
          }
        } else {
          const type = { press: 'touchStart', drag: 'touchMove', release: 'touchEnd' }[step.pointer];
          await page.send('Input.dispatchTouchEvent', { type, touchPoints: step.pointer === 'release' ? [] : [point(step)] });
        }
        await pause(40);
      }
      let saved = null;
      for (let tries = 0; tries < 100; tries += 1) {
        saved = await page.evaluate(`vormlin.gameFile('${file}')`);
        if (saved && unb64(saved).equals(golden)) break;
        await pause(100);
      }
      check(saved && unb64(saved).equals(golden), `the editor with the ${way} saves the headless run's level:\n${saved ? unb64(saved) : 'nothing'}`);
      if (way !== 'mouse') continue;
      // The live verdict, its slices run between the page's frames, says what
      // the headless run's does; G test-plays the level in the game and Escape
      // comes back to the editor. A cursor key first clears the save's message.
      await page.press('RIGHT');
      const verdict = await page.until("vormlin.reader.mirror().includes('solvable in 79 moves')", 10000)
        .then(() => true, () => false);
      check(verdict, `the editor's live verdict in the page:\n${await page.evaluate('vormlin.reader.mirror()')}`);
      await page.press('g');
      const playing = await page.until("vormlin.reader.mirror().includes('LIVES:')", 20000).then(() => true, () => false);
      check(playing, `test play from the editor in the page:\n${await page.evaluate('vormlin.reader.mirror()')}`);
      await pause(6000);
      await page.press('ESC');
      const back = await page.until("vormlin.reader.mirror().includes('test play given up: 0 moves')", 20000)
        .then(() => true, () => false);
      check(back, `back in the editor from test play in the page:\n${await page.evaluate('vormlin.reader.mirror()')}`);
      if (leaves) await page.press('ESC');
    }
  });
}

// ------------------------------------------------------------ offline, links, storage

// A copy of the site that a test may change, in a folder of the host's, as a
// site put in a subfolder of a static host is.
async function siteCopy(name) {
  const dir = join(scratch, name, 'vormlin');
  mkdirSync(dir, { recursive: true });
  for (const file of readdirSync(site)) copyFileSync(join(site, file), join(dir, file));
  const server = await serve(join(scratch, name));
  const { port } = server.address();
  return { dir, server, port, url: `http://127.0.0.1:${port}/vormlin/` };
}

async function withBrowser(body) {
  const browser = await Browser.launch();
  const pages = [];
  const open = async () => {
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 900, deviceScaleFactor: 1, mobile: false });
    pages.push(page);
    return page;
  };
  try {
    await body(open, browser);
  } finally {
    for (const page of pages) if (page.log.length) console.log(`page log:\n  ${page.log.slice(-30).join('\n  ')}`);
    await browser.close();
  }
}

// The names of the site's caches, and the files kept in them.
const CachedFiles = `(async () => {
  const kept = {};
  for (const name of await caches.keys()) {
    kept[name] = (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname).sort();
  }
  return kept;
})()`;

async function workerReady(page) {
  await page.until('navigator.serviceWorker.controller !== null && navigator.serviceWorker.controller.state === "activated"',
    30000);
}

// After one visit the page starts and plays with the network off; a new
// version of the site replaces every file of the old one.
async function offline() {
  const files = readDir(windowPlayDir);
  const native = nativeRun('offline', { script: planScript(Plan.slice(0, 2), ''), files, words: ['/NOLOGO'] });
  const copy = await siteCopy('site-offline');  // in a subfolder
  await withBrowser(async (open) => {
    const page = await open();
    await page.goto(copy.url);
    await workerReady(page);
    const names = JSON.parse(readFileSync(join(copy.dir, 'manifest.webmanifest'), 'utf8'));
    check(names.icons.every((icon) => readdirSync(copy.dir).includes(icon.src)), 'the manifest names icons the site has');
    const worker = readFileSync(join(copy.dir, 'service-worker.js'), 'utf8');
    const listed = JSON.parse(worker.slice(worker.indexOf('const FILES = ') + 14, worker.indexOf('];') + 1));
    const siteFiles = readdirSync(copy.dir).filter((file) => file !== 'service-worker.js').sort();
    check(JSON.stringify(listed) === JSON.stringify(siteFiles), `the worker lists every file of the site: ${listed}`);
    let kept = await page.until(`(async () => { const k = await ${CachedFiles}; const n = Object.keys(k);
      return n.length === 1 && k[n[0]].length === ${listed.length} && k; })()`);
    const firstCache = Object.keys(kept)[0];
    check(firstCache.startsWith('vormlin-'), `the files are kept under the site's version (${firstCache})`);

    // Own levels, kept; then the network goes.
    const given = {};
    for (const [name, bytes] of Object.entries(files)) given[name] = b64(bytes);
    const loaded = page.browser.waitFor('Page.loadEventFired', page.sessionId);
    await page.evaluate(`vormlin.useOwnFiles(${JSON.stringify(given)}, 'halls')`);
    await loaded;
    await new Promise((done) => { copy.server.closeAllConnections(); copy.server.close(done); });
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await startGame(page, `${copy.url}?levels=halls&args=/NOLOGO`);
    check(await playPlan(page, Plan.slice(0, 2), native, 'offline'), 'offline: the page starts and plays with the network off');
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // A new version: a changed guide and a new file; the old cache goes.
    const again = await serve(join(copy.dir, '..'), copy.port).catch(() => null);
    if (!check(again, 'offline: the site is served again on its port')) return;
    writeFileSync(join(copy.dir, 'levels.md'), `${readFileSync(join(copy.dir, 'levels.md'), 'utf8')}\nNew in this version.\n`);
    writeFileSync(join(copy.dir, 'vormlin-extra.js'), '// a new page file\n');
    execFileSync('node', [join(source, 'tools', 'web', 'make-offline.mjs'), copy.dir]);
    await page.goto(copy.url);
    kept = await page.until(`(async () => { const k = await ${CachedFiles}; const n = Object.keys(k);
      return n.length === 1 && n[0] !== ${JSON.stringify(firstCache)} && k; })()`);
    const newCache = Object.keys(kept)[0];
    check(kept[newCache].includes('/vormlin/vormlin-extra.js'), 'update: a new page file is kept without a word of the worker changed by hand');
    const guide = await page.evaluate(`(async () => (await (await caches.open(${JSON.stringify(newCache)})).match('levels.md')).text())()`);
    check(guide.includes('New in this version.'), 'update: the new version\'s file replaced the old one');
    await new Promise((done) => { again.closeAllConnections(); again.close(done); });
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.reload();
    const served = await page.evaluate("(async () => (await fetch('levels.md')).text())()");
    check(served.includes('New in this version.'), 'update: offline, the page is given the new version');
  });
}

// The parcel a link carries, as node reads it.
function linkParcel(link) {
  const letters = link.slice(link.indexOf('#levels=') + 8);
  return inflateRawSync(Buffer.from(letters, 'base64url'));
}

// A link made by the program plays in the page, kept like own levels; the
// page's own link carries the same set; hostile links are refused with
// their reason and leave the page playing.
async function links() {
  const files = readDir(windowPlayDir);
  const native = nativeRun('links', { script: planScript(Plan.slice(0, 2), ''), files, words: ['/NOLOGO'] });
  await withPage(async (page, url) => {
    const link = execFileSync(program, ['--export-link', join(windowPlayDir, 'NVLEVELS.LI'), '--page-url',
      `${url}?args=/NOLOGO`], { encoding: 'utf8' }).trim();
    check(link.startsWith(`${url}?args=/NOLOGO#levels=`), `the program prints the whole link: ${link.slice(0, 80)}`);
    await page.send('Page.navigate', { url: link });
    // The page keeps the set and goes on to a fresh page of it.
    let set = null;
    for (const deadline = Date.now() + 30000; !set && Date.now() < deadline;) {
      set = await page.evaluate('vormlin.state().levelSet.startsWith("shared ") && document.readyState === "complete" && vormlin.state().levelSet')
        .catch(() => null);
      if (!set) await new Promise((done) => setTimeout(done, 50));
    }
    if (!check(set, 'the link\'s set is kept and played')) return;
    check(await page.evaluate('!location.hash'), 'the link is kept and left');
    await page.press('x');
    await page.until('vormlin.state().running');
    check(await playPlan(page, Plan.slice(0, 2), native, 'link'), 'a link made by --export-link plays in the page');
    for (const [name, bytes] of Object.entries(files).filter(([name]) => !name.startsWith('.'))) {
      const kept = await page.evaluate(`vormlin.gameFile(${JSON.stringify(name)})`);
      check(kept && unb64(kept).equals(bytes), `the link's ${name} is the file`);
    }
    const made = await page.evaluate(`vormlin.link(${JSON.stringify(set)})`);
    check(made.startsWith(`${url}#levels=`), `the page makes a link to its own address: ${made.slice(0, 60)}`);
    check(linkParcel(made).equals(linkParcel(link)), 'the page\'s link carries the set the program\'s does');

    const parcel = (entries) => {
      const parts = [Buffer.from('VORMLIN-LEVELS 1\n')];
      for (const [name, bytes] of entries) parts.push(Buffer.from(`${Buffer.byteLength(bytes)} ${name}\n`), Buffer.from(bytes));
      return Buffer.concat(parts);
    };
    const letters = (bytes) => deflateRawSync(bytes, { level: 9 }).toString('base64url');
    const many = Array.from({ length: 65 }, (_, i) => `L${i}.LEV`);
    const hostile = [
      ['not base64url', '*** not a link ***', /no base64url/],
      ['no deflate stream', Buffer.from('plain text, not deflated').toString('base64url'), /damaged/],
      ['no level set', letters(Buffer.from('hello')), /no Vormlin level set/],
      ['a bomb', letters(Buffer.alloc(64 << 20)), /more than 1 MiB/],
      ['too long', 'A'.repeat(1500000), /larger than a level set may be/],
      ['65 levels', letters(parcel([['X.LI', `65\r\n${many.join('\r\n')}\r\n`], ...many.map((name) => [name, 'x'])])),
        /more files than 64 levels need/],
      ['a name leading out', letters(parcel([['X.LI', '1\r\n../A.LEV\r\n'], ['../A.LEV', 'x']])), /not plain/],
      ['a file the index does not name', letters(parcel([['X.LI', '1\r\nA.LEV\r\n'], ['A.LEV', 'x'], ['B.LEV', 'x']])),
        /not the ones its index names/],
      ['cut short', letters(Buffer.concat([parcel([['X.LI', '1\r\nA.LEV\r\n'], ['A.LEV', 'x'.repeat(100)]]).subarray(0, 60)])),
        /cut short/],
    ];
    for (const [name, text, reason] of hostile) {
      await page.goto('about:blank');
      await page.goto(`${url}#levels=${text}`);
      const message = await page.until('vormlin.state().message', 20000).catch(() => '');
      check(reason.test(message) && message.startsWith("This link's level set cannot be played"),
        `hostile link (${name}): "${message}"`);
      check((await page.evaluate('vormlin.state().levelSet')) === 'bundled', `hostile link (${name}): the bundled levels stay`);
    }
    await page.press('x');
    await page.until('vormlin.state().running');
    check(true, 'after a hostile link the page plays');
  });
}

// Two tabs of one level set both save a score: the table keeps both; storage
// that fails is told and the game plays on; only the files the chosen index
// names are kept, and the player is asked which index when there are several.
async function storage() {
  const trapFiles = oneLevel('TRAP.LEV');
  const twice = join(scratch, 'twice');
  nativeRun('twice', { script: planScript(NamePlan, ''), files: trapFiles, words: ['/NOLOGO'] });
  const second = nativeRun('twice-2', { script: planScript(NamePlan, ''),
    files: { ...trapFiles, 'TOPSCORE.ASC': readFileSync(join(twice, 'game', 'TOPSCORE.ASC')) }, words: ['/NOLOGO'] });
  const quiet = NamePlan.map((stretch) => ({ ...stretch, capture: null }));
  const copy = await siteCopy('site-storage');
  try {
    await withBrowser(async (open) => {
      const first = await open();
      await first.goto(copy.url);
      const trap = {};
      for (const [name, bytes] of Object.entries(trapFiles)) trap[name] = b64(bytes);
      const loaded = first.browser.waitFor('Page.loadEventFired', first.sessionId);
      await first.evaluate(`vormlin.useOwnFiles(${JSON.stringify(trap)}, 'trap')`);
      await loaded;
      const other = await open();
      const setUrl = `${copy.url}?levels=trap&args=/NOLOGO`;
      for (const tab of [first, other]) {
        await tab.send('Page.bringToFront');
        await startGame(tab, setUrl);
        await tab.until("vormlin.gameFile('NVLEVELS.LI') !== null");
      }
      // Both tabs started on an empty table; each finishes a game in turn.
      for (const tab of [first, other]) {
        await tab.send('Page.bringToFront');
        await playPlan(tab, quiet, null, 'two tabs');
        await tab.evaluate('vormlin.saving()');
      }
      const table = unb64(await other.evaluate("vormlin.gameFile('TOPSCORE.ASC')") || '');
      check(table.equals(second.game['TOPSCORE.ASC']), `two tabs: both entries are kept:\n${table}\n---\n${second.game['TOPSCORE.ASC']}`);
      await startGame(first, setUrl);
      const reread = unb64(await first.until("vormlin.gameFile('TOPSCORE.ASC')"));
      check(reread.equals(second.game['TOPSCORE.ASC']), 'two tabs: the table kept in the browser holds both');

      // Storage full (a site of its own, full from its first file): a link's
      // set plays once, and its scores' save is told; the game plays on.
      const trapDir = join(scratch, 'trap-set');
      mkdirSync(trapDir, { recursive: true });
      for (const [name, bytes] of Object.entries(trapFiles)) writeFileSync(join(trapDir, name), bytes);
      const fullSite = await siteCopy('site-full');
      const full = await open();
      await full.send('Storage.overrideQuotaForOrigin', { origin: new URL(fullSite.url).origin, quotaSize: 1 });
      const trapLink = execFileSync(program, ['--export-link', join(trapDir, 'NVLEVELS.LI'), '--page-url',
        `${fullSite.url}?args=/NOLOGO`], { encoding: 'utf8' }).trim();
      await full.goto(trapLink);
      const once = await full.until('/plays once/.test(vormlin.state().message) && vormlin.state().message').catch(() => '');
      check(/storage for the page is full/.test(once), `full storage: a link's set is not kept, and the page says why: "${once}"`);
      await full.press('x');
      await full.until("vormlin.gameFile('NVLEVELS.LI') !== null");
      await playPlan(full, quiet, null, 'full storage');
      await full.evaluate('vormlin.saving()');
      const after = await full.evaluate('vormlin.state()');
      check(/scores could not be kept/.test(after.message) && /storage for the page is full/.test(after.message),
        `full storage: the score save says why: "${after.message}"`);
      check(after.running && after.frames > 0, 'full storage: the game plays on');
      fullSite.server.close();

      // Several indexes: the player chooses; only what the chosen one names is kept.
      const hall = readDir(windowPlayDir);
      const folder = {
        'A.LI': b64(Buffer.from('1\r\nHALL1.LEV\r\n')), 'MYLEVELS.LI': b64(Buffer.from('2\r\nhall2.lev\r\nHALL1.LEV\r\n')),
        'HALL1.LEV': b64(hall['HALL1.LEV']), 'HALL2.LEV': b64(hall['HALL2.LEV']), 'NOTES.TXT': b64(Buffer.from('notes')),
      };
      await first.goto(copy.url);
      const chosen = first.browser.waitFor('Page.loadEventFired', first.sessionId);
      first.evaluate(`vormlin.useOwnFiles(${JSON.stringify(folder)}, 'choice')`).catch(() => {});
      const offered = await first.until("[...document.querySelectorAll('#index-choice button')].map((b) => b.textContent).join(',')");
      check(offered === 'A.LI,MYLEVELS.LI', `several indexes: the page asks which (${offered})`);
      await first.evaluate("document.querySelector('#index-choice button[data-index=\"MYLEVELS.LI\"]').click()");
      await chosen;
      await first.press('x');
      await first.until("vormlin.gameFile('NVLEVELS.LI') !== null");
      const kept = await first.evaluate("(async () => Object.keys(await (async () => { const r = indexedDB.open('vormlin'); " +
        "const db = await new Promise((ok) => { r.onsuccess = () => ok(r.result); }); const s = db.transaction('files').objectStore('files'); " +
        "return await new Promise((ok) => { const q = s.getAllKeys(IDBKeyRange.bound('set/choice/', 'set/choice/\\uffff')); " +
        "q.onsuccess = () => ok(Object.fromEntries(q.result.map((k) => [k, 1]))); }); })()))()");
      check(JSON.stringify(kept.sort()) === JSON.stringify(['set/choice/HALL1.LEV', 'set/choice/HALL2.LEV', 'set/choice/NVLEVELS.LI']),
        `several indexes: only the chosen index and the files it names are kept (${kept})`);
      check(unb64(await first.evaluate("vormlin.gameFile('NVLEVELS.LI')")).toString() === '2\r\nhall2.lev\r\nHALL1.LEV\r\n',
        'several indexes: the chosen one is played');

      // A file of the folder that cannot be read, and one over 1 MiB.
      const bad = join(scratch, 'bad');
      mkdirSync(bad, { recursive: true });
      writeFileSync(join(bad, 'NVLEVELS.LI'), '2\r\nHALL1.LEV\r\nBIG.LEV\r\n');
      writeFileSync(join(bad, 'HALL1.LEV'), hall['HALL1.LEV']);
      writeFileSync(join(bad, 'BIG.LEV'), Buffer.alloc((1 << 20) + 1, 35));
      for (const [name, gone, reason] of [['too large', null, /BIG.LEV is larger than a level set's file may be/],
        ['unreadable', 'HALL1.LEV', /HALL1.LEV cannot be read/]]) {
        if (gone) writeFileSync(join(bad, 'NVLEVELS.LI'), '1\r\nHALL1.LEV\r\n');
        await first.evaluate("window.picker = document.createElement('input'); picker.type = 'file'; picker.multiple = true; document.body.append(picker)");
        const { result } = await first.send('Runtime.evaluate', { expression: 'picker' });
        await first.send('DOM.getDocument');
        await first.send('DOM.setFileInputFiles', { objectId: result.objectId,
          files: readdirSync(bad).map((file) => join(bad, file)) });
        if (gone) rmSync(join(bad, gone));
        const taken = await first.evaluate(`vormlin.useOwnFileList(picker.files, ${JSON.stringify(name)})`);
        const said = await first.evaluate('vormlin.state().message');
        check(taken === false && reason.test(said), `${name} file in a folder: refused with its reason: "${said}"`);
      }

      // A database another tab holds blocked: the page says so and plays.
      await first.evaluate("(async () => { window.held = await new Promise((ok) => { const r = indexedDB.open('vormlin'); " +
        "r.onsuccess = () => ok(r.result); }); window.held.onversionchange = null; indexedDB.deleteDatabase('vormlin'); })()");
      const blocked = await open();
      await startGame(blocked, `${copy.url}?args=/NOLOGO`);
      const said = await blocked.until('/blocked/.test(vormlin.state().message) && vormlin.state().message', 10000)
        .catch(() => '');
      check(/another tab of the page holds its storage blocked/.test(said), `a blocked database is told: "${said}"`);
      check(await blocked.evaluate('vormlin.state().running'), 'a blocked database: the game plays on');
    });
  } finally {
    copy.server.close();
  }
}

const groups = { scripted, keys, scores, levels, touch, pads, reader, editor, offline, links, storage };
if (!groups[group]) {
  console.log(`usage: node web_test.mjs --site DIR --program VORMLIN --source DIR ${Object.keys(groups).join('|')}`);
  process.exit(2);
}
try {
  await groups[group]();
} catch (error) {
  check(false, `${group}: ${error.stack || error}`);
}
rmSync(scratch, { recursive: true, force: true });
console.log(failures === 0 ? `${group}: all checks held` : `${group}: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
