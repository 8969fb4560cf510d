// Vormlin's page: starts the game module (vormlin.js) once the player has
// pressed a key or clicked, and gives it what the browser host asks for
// (src/host/web/web_host.cpp): rests that end at the next event, the picture on
// the canvas, sharp at every size, Web Audio for the speaker, the score table
// kept in IndexedDB, and the player's own levels. `window.vormlin` also runs
// the headless key script on the virtual clock, for tests and demos, and
// serves the page's other scripts: the settings (vormlin-settings.js, read
// here), touch screens, gamepads and the screen reader (vormlin-touch.js,
// vormlin-gamepad.js, vormlin-reader.js, which follow the 'vormlin-present'
// event of each picture).
'use strict';

(() => {
  const BUNDLED_SET = 'bundled';
  const GAME_DIR = '/game';
  const AUDIO_FRAMES = 1024;
  const AUDIO_QUIET_BUFFERS = 80;  // about two seconds

  // ------------------------------------------------------------ storage
  // The score tables and the player's level sets (vormlin-store.js), and the
  // own levels of a folder or a link (vormlin-levels.js).
  const store = window.vormlinStore.make((text) => say(text));
  const levels = window.vormlinLevels.make({ say: (text) => say(text), module: async () => (await playerModule).module, store });

  // ------------------------------------------------------------ the page
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const gate = $('gate');
  const messageLine = $('message');
  function say(text) {
    if (messageLine) messageLine.textContent = text;
  }

  const params = new URLSearchParams(location.search);
  // The player's settings kept in this browser (vormlin-settings.js), if loaded.
  const settings = window.vormlinSettings || null;
  const levelSet = params.get('levels') || BUNDLED_SET;

  // The picture: the game's own pixels in `source`, enlarged by the largest
  // whole factor with nearest pixels into `sharp`, then smoothly to the
  // canvas, centred, in the 4:3 shape of the screens the game was made for
  // (or with square pixels).
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  const sharp = document.createElement('canvas');
  const sharpContext = sharp.getContext('2d');
  let image = null;
  let squarePixels = params.get('square') === '1' || !!(settings && settings.values.square);
  let frames = 0;
  let firstPictureMs = null;
  let pictureBox = null;  // where the picture stands on the canvas, in CSS pixels

  function draw() {
    if (!canvas || !image) return;
    const ratio = window.devicePixelRatio || 1;
    const widthPx = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const heightPx = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== widthPx || canvas.height !== heightPx) {
      canvas.width = widthPx;
      canvas.height = heightPx;
    }
    const context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, widthPx, heightPx);
    const shape = squarePixels ? image.width / image.height : 4 / 3;
    let targetWidth = widthPx;
    let targetHeight = Math.round(widthPx / shape);
    if (targetHeight > heightPx) {
      targetHeight = heightPx;
      targetWidth = Math.round(heightPx * shape);
    }
    const whole = settings && settings.values.integer
      ? settings.wholeFactors(image.width, image.height, widthPx, heightPx, (image.width / image.height) / shape)
      : null;
    if (whole) {
      targetWidth = image.width * whole.across;
      targetHeight = image.height * whole.down;
    }
    const factor = whole ? 1 : Math.max(1, Math.floor(Math.min(targetWidth / image.width, targetHeight / image.height)));
    if (sharp.width !== image.width * factor || sharp.height !== image.height * factor) {
      sharp.width = image.width * factor;
      sharp.height = image.height * factor;
    }
    sharpContext.imageSmoothingEnabled = false;
    sharpContext.drawImage(source, 0, 0, sharp.width, sharp.height);
    context.imageSmoothingEnabled = !whole;
    context.imageSmoothingQuality = 'high';
    const left = Math.floor((widthPx - targetWidth) / 2);
    const top = Math.floor((heightPx - targetHeight) / 2);
    context.drawImage(sharp, left, top, targetWidth, targetHeight);
    pictureBox = { x: left / ratio, y: top / ratio, width: targetWidth / ratio, height: targetHeight / ratio };
  }

  function present(rgba, widthPx, heightPx) {
    if (!image || image.width !== widthPx || image.height !== heightPx) {
      image = new ImageData(widthPx, heightPx);
      source.width = widthPx;
      source.height = heightPx;
    }
    image.data.set(rgba);
    sourceContext.putImageData(image, 0, 0);
    draw();
    frames += 1;
    if (firstPictureMs === null) firstPictureMs = performance.now();
    document.dispatchEvent(new Event('vormlin-present'));
  }
  if (canvas && window.ResizeObserver) new ResizeObserver(() => draw()).observe(canvas);

  // Rests: the game waits until a moment or the page's next event.
  // Chosen (quirks: the picture under the gate): the game starts as the page
  // loads and draws its first picture under the start gate; a rest it takes
  // while the gate stands ends only once the gate has gone, and that time is
  // not the game's: its clock stands still meanwhile (`heldMs`), so that it
  // goes on from its first picture as if the first key had started it. A
  // busy game's yield (a rest of 0) goes on at once, so that the picture held
  // is the one the game waits on.
  let gateUp = true;
  let heldMs = 0;
  let heldRest = null;  // the game's one rest while the gate stands: { resolve, fromMs }
  const resting = new Set();
  const channel = new MessageChannel();
  const soon = [];
  channel.port1.onmessage = () => { const next = soon.shift(); if (next) next(); };
  const restStats = { rests: 0, busyMs: 0, wokeAt: null };
  function rest(ms) {
    restStats.rests += 1;
    if (restStats.wokeAt !== null) restStats.busyMs += performance.now() - restStats.wokeAt;
    if (gateUp && ms > 0) return new Promise((resolve) => { heldRest = { resolve, fromMs: performance.now() }; });
    return new Promise((resolve) => {
      let timer = null;
      const finish = () => {
        if (!resting.delete(finish)) return;
        if (timer !== null) clearTimeout(timer);
        restStats.wokeAt = performance.now();
        resolve(0);
      };
      resting.add(finish);
      if (ms > 0) {
        timer = setTimeout(finish, ms);
      } else {
        soon.push(finish);
        channel.port2.postMessage(0);
      }
    });
  }
  function wake() {
    for (const finish of [...resting]) finish();
  }
  function endHeldRest() {
    if (!heldRest) return;
    const nowMs = performance.now();
    heldMs += nowMs - heldRest.fromMs;
    restStats.wokeAt = nowMs;
    heldRest.resolve(0);
    heldRest = null;
  }

  // Sound: the host's synthesiser fills the samples; while the speaker is at
  // rest the output is let go of, so a quiet page costs nothing.
  let audio = null;
  function startAudio() {
    if (audio || params.get('sound') === '0') return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      const context = new Context();
      const node = context.createScriptProcessor(AUDIO_FRAMES, 0, 1);
      audio = { context, node, connected: false, module: null, buffer: 0, quiet: 0, buffers: 0, heardBuffers: 0,
        recorded: params.get('record') === '1' ? [] : null };
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        const module = audio.module;
        if (!module || !audio.buffer) {
          out.fill(0);
          return;
        }
        const sounding = module._vormlin_web_audio(audio.buffer, out.length, context.sampleRate);
        const samples = new Int16Array(module.HEAPU8.buffer, audio.buffer, out.length);
        let heard = false;
        const gain = settings ? settings.gain() : 1;
        for (let i = 0; i < out.length; i += 1) {
          out[i] = (samples[i] / 32768) * gain;
          heard = heard || samples[i] !== 0;
        }
        audio.buffers += 1;
        if (heard) audio.heardBuffers += 1;
        if (audio.recorded) audio.recorded.push(Int16Array.from(samples));
        audio.quiet = sounding ? 0 : audio.quiet + 1;
        // What the output holds still plays: let go of it a while later, so
        // the tones of a busy game find it running.
        if (audio.quiet > AUDIO_QUIET_BUFFERS && audio.connected) {
          node.disconnect();
          audio.connected = false;
          context.suspend();
        }
      };
      node.connect(context.destination);
      audio.connected = true;
      context.resume();
    } catch (error) {
      audio = null;
    }
  }
  function wakeAudio() {
    if (!audio || audio.connected) return;
    audio.quiet = 0;
    audio.node.connect(audio.context.destination);
    audio.connected = true;
    if (audio.context.state !== 'running') audio.context.resume();
  }

  // ------------------------------------------------------------ keys
  const NAMED_KEYS = {
    Enter: 'ENTER', Escape: 'ESC', Backspace: 'BACKSPACE', Tab: 'TAB', ' ': 'SPACE',
    ArrowUp: 'UP', ArrowDown: 'DOWN', ArrowLeft: 'LEFT', ArrowRight: 'RIGHT',
    Home: 'HOME', End: 'END', PageUp: 'PGUP', PageDown: 'PGDN', Insert: 'INS', Delete: 'DEL',
    Shift: 'SHIFT', Control: 'SHIFT', Alt: 'SHIFT', AltGraph: 'SHIFT', CapsLock: 'SHIFT',
    NumLock: 'SHIFT', ScrollLock: 'SHIFT', Meta: 'SHIFT',
  };
  for (let n = 1; n <= 12; n += 1) NAMED_KEYS[`F${n}`] = `F${n}`;

  // The game's name of a key, or null for one the game does not get.
  function keyName(event) {
    if (NAMED_KEYS[event.key]) return NAMED_KEYS[event.key];
    if ([...event.key].length === 1 && !event.ctrlKey && !event.metaKey) return event.key;
    return null;
  }

  let game = null;
  function toggleFullscreen() {
    const screen = $('screen');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen && screen.requestFullscreen) {
      screen.requestFullscreen().catch(() => say('This browser would not go to full screen.'));
    }
  }

  function onKey(event) {
    const inControl = event.target && event.target.closest && event.target.closest('button, input, a, label');
    if (gateUp) {
      // Tab still moves through the page's controls.
      if (inControl || event.key === 'Tab') return;
      event.preventDefault();
      openGate();
      return;
    }
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (inControl && (event.key === 'Enter' || event.key === ' ' || event.key === 'Tab')) return;
    const typed = keyName(event);
    const name = typed !== null && settings ? settings.boundKey(typed) : typed;
    if (name === null) return;
    event.preventDefault();
    typeKey(name);
  }

  // Keys and pointers reach the game once the gate has gone (its own key does not).
  const playing = () => !!(game && game.running) && !gateUp;
  function typeKey(name) {
    if (!playing()) return;
    const bytes = new TextEncoder().encode(name);
    const at = game.module._malloc(bytes.length + 1);
    game.module.HEAPU8.set(bytes, at);
    game.module.HEAPU8[at + bytes.length] = 0;
    game.module._vormlin_web_key(at);
    game.module._free(at);
    wake();
  }

  // ------------------------------------------------------------ files
  function writeFiles(FS, dir, files) {
    FS.mkdirTree(dir);
    for (const [name, bytes] of Object.entries(files)) FS.writeFile(`${dir}/${name}`, bytes);
  }

  function bundledFiles(FS) {
    const files = {};
    for (const name of FS.readdir('/bundled')) {
      if (name !== '.' && name !== '..') files[name] = FS.readFile(`/bundled/${name}`);
    }
    return files;
  }

  // ------------------------------------------------------------ the game
  function makeModule(page, output) {
    return createVormlin({
      noInitialRun: true,
      instantiateWasm: window.vormlinBoot ? window.vormlinBoot.instantiate : undefined,
      print: (line) => output.stdout.push(line),
      printErr: (line) => output.stderr.push(line),
      page,
    });
  }

  // The game, started as the page loads; its first key or click opens the
  // gate (openGate).
  async function start() {
    game = { running: false, startedMs: null };
    startAudio();
    let module;
    try {
      ({ module, output: game.output } = await playerModule);
    } catch (error) {
      say(`The game could not be loaded: ${error}`);
      return;
    }
    game.module = module;
    if (audio) {
      audio.module = module;
      audio.buffer = module._malloc(AUDIO_FRAMES * 2);
    }
    let files = await linked;
    const fromLink = !!files;
    if (!files && levelSet !== BUNDLED_SET) {
      files = await keptSet;
      if (!files) say(`The level set "${levelSet}" is not kept in this browser: playing the bundled levels.`);
    }
    scoreSet = fromLink ? 'shared link' : files ? levelSet : BUNDLED_SET;
    writeFiles(module.FS, GAME_DIR, files || bundledFiles(module.FS));
    writeFiles(module.FS, GAME_DIR, fromLink ? await store.loadScores(scoreSet) : await keptScores);
    game.running = true;
    const words = (params.get('args') || '').split(' ').filter((word) => word);
    game.mainStartedMs = performance.now();
    module.callMain(['--game-dir', GAME_DIR, ...words]);
  }

  // The player's first key or click: the gate goes, the sound may start (a
  // browser lets it only now), and the game goes on from its first picture.
  function openGate() {
    if (!gateUp) return;
    gateUp = false;
    game.startedMs = performance.now();
    if (gate) gate.hidden = true;
    if (audio && audio.connected) audio.context.resume();
    if (canvas) canvas.focus();
    endHeldRest();
  }

  // The player's module, compiled from the start (vormlin-boot.js).
  function makePlayerModule() {
    const output = { stdout: [], stderr: [] };
    const page = {
      rest,
      present,
      audioRate: () => (audio ? audio.context.sampleRate : 0),
      heldMs: () => heldMs,
      holding: () => gateUp,
      wakeAudio,
      saved: (name, bytes) => store.saveScore(scoreSet, name, bytes),
      lockScores: (path, name) => store.lockScores(scoreSet, game.module.FS, path, name),
      unlockScores: () => store.unlockScores(),
      ended: (status) => {
        game.running = false;
        // A game that ends under the gate (a command line it does not take) has nothing to wait for.
        if (gateUp) {
          gateUp = false;
          if (gate) gate.hidden = true;
        }
        game.status = status;
        const ending = $('ending');
        if (ending) ending.hidden = false;
        if (output.stderr.length) say(output.stderr.join(' '));
      },
    };
    return makeModule(page, output).then((module) => ({ module, output }));
  }
  // Made in a task of its own, so that the page has loaded before; the
  // module itself was fetched and compiled from the start (vormlin-boot.js).
  const playerModule = new Promise((resolve) => { setTimeout(() => resolve(makePlayerModule()), 0); });

  // The player's own levels: a folder picked or files dropped, kept in the
  // browser under the folder's name, then played from a fresh page; or a
  // shared link's, opened as the page loads.
  const useOwnLevels = (fileList, name = '', index = null) => levels.useOwnLevels(fileList, name, index);
  let scoreSet = levelSet;
  const linked = levels.openLink();
  // Read while the module compiles; a score save reads the
  // table again, so a table saved meanwhile in another tab is never lost.
  const keptSet = levelSet !== BUNDLED_SET ? store.loadSet(levelSet) : Promise.resolve(null);
  const keptScores = keptSet.then((files) => store.loadScores(files ? levelSet : BUNDLED_SET));

  // The screen as the indexed PNG a headless `shot` writes; null before the game shows one.
  function screenPng() {
    if (!game || !game.module) return null;
    const FS = game.module.FS;
    const path = '/screenshot.png';
    const pathBytes = new TextEncoder().encode(path);
    const at = game.module._malloc(pathBytes.length + 1);
    game.module.HEAPU8.set(pathBytes, at);
    game.module.HEAPU8[at + pathBytes.length] = 0;
    const written = game.module._vormlin_web_screenshot(at);
    game.module._free(at);
    if (!written) return null;
    const bytes = FS.readFile(path);
    FS.unlink(path);
    return bytes;
  }

  function saveScreenshot() {
    const bytes = screenPng();
    if (!bytes) return;
    game.shots = (game.shots || 0) + 1;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    link.download = `vormlin-${String(game.shots).padStart(4, '0')}.png`;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // ------------------------------------------------------------ scripted runs
  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function unbase64(text) {
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }

  // Runs the headless key script on the virtual clock in a module of its own,
  // as `vormlin --headless --script S [--clock T] [--wav sound.wav] words`
  // runs in a directory holding the game's files. `files` (name: base64) are
  // the game's files; null: the bundled ones. Gives the exit status, the
  // output lines and every file the run left (base64): `captures` where the
  // script wrote them, `game` in the game's directory.
  async function runScript({ script, clock = null, wav = false, words = [], files = null }) {
    const output = { stdout: [], stderr: [] };
    let status = null;
    const page = {
      rest: () => Promise.resolve(0), present: () => {}, audioRate: () => 0, wakeAudio: () => {},
      holding: () => false, heldMs: () => 0,
      saved: () => {}, ended: (s) => { status = s; },
    };
    const module = await makeModule(page, output);
    const FS = module.FS;
    const given = {};
    if (files) for (const [name, text] of Object.entries(files)) given[name] = unbase64(text);
    writeFiles(FS, '/run', {});
    FS.mkdirTree(GAME_DIR);
    writeFiles(FS, GAME_DIR, files ? given : bundledFiles(FS));
    FS.writeFile('/script.txt', script);
    FS.chdir('/run');
    const args = ['--headless', '--script', '/script.txt', '--game-dir', GAME_DIR];
    if (clock) args.push('--clock', clock);
    if (wav) args.push('--wav', '/run/sound.wav');
    module.callMain([...args, ...words]);
    const read = (dir) => {
      const found = {};
      for (const name of FS.readdir(dir)) {
        if (name !== '.' && name !== '..' && FS.isFile(FS.stat(`${dir}/${name}`).mode))
          found[name] = base64(FS.readFile(`${dir}/${name}`));
      }
      return found;
    };
    return { status, stdout: output.stdout, stderr: output.stderr, captures: read('/run'), game: read(GAME_DIR) };
  }

  window.vormlin = {
    runScript,
    // The player's first key, for the gamepad's first button.
    start: openGate,
    // Own levels from files given as {name: base64}, kept as the level set `set`.
    // `index` answers the question which index to play, when there are several.
    useOwnFiles: (files, set, index = null) => useOwnLevels(Object.entries(files).map(
      ([name, text]) => new File([unbase64(text)], name)), set, index),
    // Own levels from a FileList (an <input type=file>'s files).
    useOwnFileList: (list, set, index = null) => useOwnLevels(list, set, index),
    // The link that carries the level set kept as `set`.
    link: async (set) => levels.makeLink(await store.loadSet(set)),
    // With ?record=1: every sample the audio output was given so far (base64
    // of 16-bit little-endian samples) and its rate.
    recording: () => {
      if (!audio || !audio.recorded) return null;
      const all = new Int16Array(audio.recorded.reduce((sum, part) => sum + part.length, 0));
      let at = 0;
      for (const part of audio.recorded) {
        all.set(part, at);
        at += part.length;
      }
      return { rateHz: audio.context.sampleRate, samples: base64(new Uint8Array(all.buffer)) };
    },
    screenshot: () => { const bytes = screenPng(); return bytes ? base64(bytes) : null; },
    // Types a key by its name in the key scripts (the page's own controls and gamepads).
    typeKey,
    // The characters the screen shows, as a headless `cells` capture writes them; '' before the game.
    cells: () => (game && game.module && game.running ? game.module.UTF8ToString(game.module._vormlin_web_cells()) : ''),
    // Where the picture stands on the canvas (CSS pixels), null before the first.
    pictureBox: () => pictureBox,
    // The editor's pointer over a cell (src/console/host.h): action 0 a press, 1 a drag, 2 a release.
    point: (action, row, column) => {
      if (!playing()) return;
      game.module._vormlin_web_pointer(action, row, column);
      wake();
    },
    redraw: () => draw(),
    // A file of the running game's directory (base64), null when there is none.
    gameFile: (name) => {
      const FS = game && game.module && game.module.FS;
      try {
        return FS ? base64(FS.readFile(`${GAME_DIR}/${name}`)) : null;
      } catch {
        return null;
      }
    },
    // For tests and the benchmark: what the page has done so far.
    state: () => ({
      started: !gateUp,
      running: playing(),
      status: game ? game.status : undefined,
      frames,
      firstPictureMs,
      startedMs: game ? game.startedMs : null,
      mainStartedMs: game && game.mainStartedMs !== undefined ? game.mainStartedMs : null,
      levelSet,
      rests: restStats.rests,
      // Buffers the audio output was given, and those that held sound.
      audioBuffers: audio ? audio.buffers : 0,
      heardBuffers: audio ? audio.heardBuffers : 0,
      audioRunning: !!(audio && audio.connected),
      fullscreen: !!document.fullscreenElement,
      // What the game wrote to its standard output (the text screen it ended on).
      stdout: game && game.output ? game.output.stdout.map((line) => `${line}\n`).join('') : '',
      busyMs: restStats.busyMs,
      message: messageLine ? messageLine.textContent : '',
    }),
    saving: () => store.saving(),
  };

  // ------------------------------------------------------------ wiring
  document.addEventListener('keydown', onKey);
  if (gate) gate.addEventListener('click', () => openGate());
  if (canvas) canvas.addEventListener('click', () => openGate());
  const fullscreenButton = $('fullscreen');
  if (fullscreenButton) fullscreenButton.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => { if (canvas) canvas.focus(); draw(); });
  const shotButton = $('screenshot');
  if (shotButton) shotButton.addEventListener('click', saveScreenshot);
  const square = $('square');
  if (square) {
    square.checked = squarePixels;
    square.addEventListener('change', () => {
      squarePixels = square.checked;
      if (settings) settings.set('square', squarePixels);
      draw();
    });
  }
  const folder = $('folder');
  if (folder) folder.addEventListener('change', () => useOwnLevels(folder.files));
  const bundledLink = $('bundled');
  if (bundledLink && levelSet !== BUNDLED_SET) bundledLink.hidden = false;
  if (levelSet !== BUNDLED_SET) levels.offerLink(levelSet);
  const screen = $('screen');
  if (screen) {
    screen.addEventListener('dragover', (event) => event.preventDefault());
    screen.addEventListener('drop', (event) => {
      event.preventDefault();
      useOwnLevels(event.dataTransfer.files);
    });
  }
  if (levelSet !== BUNDLED_SET) say(`Playing your own levels: "${levelSet}".`);
  start();
})();
