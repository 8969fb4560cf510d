// Vormlin's page: the player's settings, in one panel (#settings in
// index.html) and kept in this browser (localStorage), with the defaults the
// window's settings file has: full volume, sound on, the 4:3 shape, smooth
// scaling, no extra keys. Loaded before vormlin-page.js, which reads them as
// `window.vormlinSettings`: the gain of the speaker, the shape and scaling of
// the picture, and the game key a key of the keyboard types.
'use strict';

(() => {
  const STORAGE_KEY = 'vormlin-settings';
  const MAX_VOLUME = 100;
  const DEFAULTS = Object.freeze({ volume: MAX_VOLUME, sound: true, square: false, integer: false,
    arrows: false, keys: '' });
  // "The arrows walk": the lines the window's settings file offers for it.
  const ARROW_KEYS = { UP: 'w', LEFT: 'a', DOWN: 's', RIGHT: 'd' };
  // The keys' names as the game's key scripts write them (one character or one of these).
  const NAMED = ['SPACE', 'ENTER', 'ESC', 'BACKSPACE', 'TAB', 'UP', 'DOWN', 'LEFT', 'RIGHT', 'HOME', 'END',
    'PGUP', 'PGDN', 'INS', 'DEL', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12'];

  function keyNameOf(word) {
    if ([...word].length === 1) return word;
    const upper = word.toUpperCase();
    return NAMED.includes(upper) ? upper : null;
  }

  // "KEY = KEY" lines, one binding each; blank lines and "#" comments are
  // skipped. Gives the bindings and, for each line not understood, a problem.
  function parseBindings(text) {
    const bound = {};
    const problems = [];
    String(text).split(/\r?\n/).forEach((raw, index) => {
      const line = raw.trim();
      if (line === '' || line.startsWith('#')) return;
      const at = line.lastIndexOf('=');
      const from = at > 0 ? keyNameOf(line.slice(0, at).trim()) : null;
      const to = at > 0 ? keyNameOf(line.slice(at + 1).trim()) : null;
      if (from === null || to === null) {
        problems.push(`line ${index + 1}: "${line}" is not KEY = KEY`);
        return;
      }
      bound[from] = to;
    });
    return { bound, problems };
  }

  // What is kept, each value checked: anything damaged falls back to its default.
  function load() {
    const values = { ...DEFAULTS };
    let kept = null;
    try {
      kept = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
    } catch {
      kept = null;
    }
    if (kept && typeof kept === 'object') {
      for (const name of Object.keys(DEFAULTS)) {
        if (typeof kept[name] === typeof DEFAULTS[name]) values[name] = kept[name];
      }
    }
    values.volume = Math.min(MAX_VOLUME, Math.max(0, Math.round(Number(values.volume) || 0)));
    values.keys = values.keys.slice(0, 4096);
    return values;
  }

  const values = load();
  let bindings = parseBindings(values.keys).bound;
  const listeners = [];

  function save() {
    try {
      localStorage.setItem(STORAGE_KEY, JSON.stringify(values));
    } catch {
      // A browser that keeps nothing plays with the settings of this visit.
    }
  }

  function set(name, value) {
    if (!(name in DEFAULTS) || typeof value !== typeof DEFAULTS[name]) return;
    values[name] = value;
    if (name === 'keys') bindings = parseBindings(value).bound;
    save();
    for (const listener of listeners) listener(name, value);
  }

  // The largest whole factors across and down that fit the picture, the factor
  // down as near as whole numbers allow to `downPerAcross` times the one
  // across, as the window's integer scaling has them; null when not even the
  // picture's own size fits.
  function wholeFactors(sourceWidthPx, sourceHeightPx, outputWidthPx, outputHeightPx, downPerAcross) {
    const mostAcross = Math.floor(outputWidthPx / sourceWidthPx);
    const mostDown = Math.floor(outputHeightPx / sourceHeightPx);
    if (mostAcross < 1 || mostDown < 1) return null;
    for (let across = mostAcross; across >= 1; across -= 1) {
      const down = Math.max(1, Math.round(across * downPerAcross));
      if (down <= mostDown) return { across, down };
    }
    return { across: 1, down: mostDown };
  }

  window.vormlinSettings = {
    values,
    DEFAULTS,
    set,
    onChange: (listener) => listeners.push(listener),
    // The speaker's gain, 0 to 1.
    gain: () => (values.sound ? values.volume / MAX_VOLUME : 0),
    // The game key a key of the keyboard types (the names of the key scripts).
    boundKey: (name) => {
      if (values.arrows && ARROW_KEYS[name]) return ARROW_KEYS[name];
      return Object.prototype.hasOwnProperty.call(bindings, name) ? bindings[name] : name;
    },
    wholeFactors,
    parseBindings,
  };

  // ------------------------------------------------------------ the panel
  const $ = (id) => document.getElementById(id);
  const redraw = () => window.vormlin && window.vormlin.redraw();
  const volume = $('volume');
  const volumeShown = $('volume-shown');
  const sound = $('sound');
  const integer = $('integer');
  const arrows = $('arrows');
  const keys = $('keys');
  const keysProblem = $('keys-problem');
  const reset = $('settings-reset');

  function show() {
    if (volume) volume.value = String(values.volume);
    if (volumeShown) volumeShown.textContent = `${values.volume}%`;
    if (sound) sound.checked = values.sound;
    if (integer) integer.checked = values.integer;
    if (arrows) arrows.checked = values.arrows;
    if (keys) keys.value = values.keys;
    const square = $('square');
    if (square) square.checked = values.square;
    if (keysProblem) keysProblem.textContent = parseBindings(values.keys).problems.join('; ');
  }
  show();

  if (volume) volume.addEventListener('input', () => { set('volume', Number(volume.value)); show(); });
  if (sound) sound.addEventListener('change', () => set('sound', sound.checked));
  if (integer) integer.addEventListener('change', () => { set('integer', integer.checked); redraw(); });
  if (arrows) arrows.addEventListener('change', () => set('arrows', arrows.checked));
  if (keys) {
    keys.addEventListener('input', () => {
      set('keys', keys.value.slice(0, 4096));
      if (keysProblem) keysProblem.textContent = parseBindings(values.keys).problems.join('; ');
    });
    // What is typed here is for the box, not for the game.
    keys.addEventListener('keydown', (event) => event.stopPropagation());
  }
  if (reset) {
    reset.addEventListener('click', () => {
      for (const [name, value] of Object.entries(DEFAULTS)) set(name, value);
      show();
      const square = $('square');
      if (square) square.dispatchEvent(new Event('change'));
      redraw();
    });
  }
})();
