// Vormlin's page on a touch screen. A swipe on the picture is one move (w, a,
// s, d by its direction), a tap is SPACE, and the page shows keys of its own
// beside the picture (landscape) or below it (portrait), never over it, sized
// so that the whole picture and every key fit the window: a D-pad, SPACE, Esc,
// Enter and R, and the keys of the screen that shows (S, I and C under the
// title, A and D on the information pages, the phone's keyboard for the name
// entry; in the level editor Save, Undo, Redo and Play, New and Remove in its
// level set, Y and N to its questions). On the title a menu item may also be
// tapped where it stands.
// Uses `window.vormlin` (vormlin-page.js): typeKey, cells, pictureBox, state.
'use strict';

(() => {
  const vormlin = window.vormlin;
  const screen = document.getElementById('screen');
  const canvas = document.getElementById('canvas');
  if (!vormlin || !screen || !canvas) return;

  // A touch that travels at least this far (CSS pixels) is a swipe.
  const SWIPE_PX = 24;
  const GAP_PX = 8;

  // The screens whose keys the pad offers, known by a text they show (the first
  // that matches). On the level editor's screens the D-pad moves the cursor
  // with the arrow keys, since w, a, s and d are keys of the editor's own there.
  const SCREENS = [
    { name: 'title', shows: '> Start Game', keys: ['S', 'I', 'C'] },
    { name: 'info', shows: 'A/D - switch pages', keys: ['A', 'D'] },
    { name: 'name', shows: 'Enter your name:', keys: ['KEYBOARD'] },
    { name: 'question', shows: ' Y/N', keys: ['YES', 'NO'], arrows: true },
    { name: 'level editor', shows: 'F1 HELP', keys: ['SAVE', 'UNDO', 'REDO', 'TEST'], arrows: true },
    { name: 'level set', shows: 'F1 help  ESC leave', keys: ['NEW', 'REMOVE'], arrows: true },
  ];
  // What a key shows, its label, and the key it types (its name, when none is given).
  const KEY_LABELS = {
    S: ['S', 'Start the game (S)'], I: ['I', 'Information (I)'], C: ['C', 'Credits (C)'],
    A: ['A', 'Page before (A)'], D: ['D', 'Next page (D)'], KEYBOARD: ['Keyboard', 'Type a name with the keyboard'],
    YES: ['Y', 'Yes (Y)', 'Y'], NO: ['N', 'No (N)', 'N'],
    SAVE: ['Save', 'Save the level (S)', 'S'], UNDO: ['Undo', 'Undo (U)', 'U'], REDO: ['Redo', 'Redo (R)', 'R'],
    TEST: ['Play', 'Test play the level (G)', 'G'],
    NEW: ['New', 'A new level after this one (N)', 'N'], REMOVE: ['Remove', 'Remove it from the index (DEL)', 'DEL'],
  };

  const running = () => vormlin.state().running;
  const rows = (text) => text.split('\n').filter((row, i, all) => i < all.length - 1 || row !== '');

  function button(text, label, className, onPress) {
    const made = document.createElement('button');
    made.type = 'button';
    made.textContent = text;
    made.setAttribute('aria-label', label);
    if (className) made.className = className;
    made.addEventListener('click', (event) => {
      event.preventDefault();
      onPress();
    });
    return made;
  }
  const typing = (name) => () => vormlin.typeKey(name);

  // ------------------------------------------------------------ the pad
  const play = document.createElement('div');
  play.className = 'play';
  const pad = document.createElement('div');
  pad.className = 'pad pad-row';
  pad.setAttribute('role', 'group');
  pad.setAttribute('aria-label', "The game's keys");
  const moves = document.createElement('div');
  moves.className = 'pad-moves';
  // A move: w, a, s or d in the game, the arrow key on the editor's screens.
  const moving = (game, arrow) => () => {
    look();
    vormlin.typeKey(shown && shown.arrows ? arrow : game);
  };
  moves.append(
    button('▲', 'Up (w)', 'up', moving('w', 'UP')),
    button('◀', 'Left (a)', 'left', moving('a', 'LEFT')),
    button('▶', 'Right (d)', 'right', moving('d', 'RIGHT')),
    button('▼', 'Down (s)', 'down', moving('s', 'DOWN')));
  const keys = document.createElement('div');
  keys.className = 'pad-keys';
  keys.append(
    button('SPACE', 'Space', 'space', typing('SPACE')),
    button('Esc', 'Escape', 'esc', typing('ESC')),
    button('Enter', 'Enter', 'enter', () => {
      vormlin.typeKey('ENTER');
      if (shown && shown.name === 'name') nameGiven();
    }),
    button('R', 'Retry the level (r)', 'retry', typing('r')));
  // The phone's keyboard for the name entry: what it types goes to the game.
  const field = document.createElement('input');
  field.className = 'typing';
  field.type = 'text';
  field.autocomplete = 'off';
  field.setAttribute('autocapitalize', 'characters');
  field.setAttribute('aria-label', 'Your name for the best scores');
  const contextKeys = {};
  for (const key of SCREENS.flatMap((one) => one.keys)) {
    const [text, label, types] = KEY_LABELS[key];
    const made = button(text, label, `context ${key.toLowerCase()}`,
      key === 'KEYBOARD' ? () => field.focus() : typing(types || key));
    made.hidden = true;
    contextKeys[key] = made;
    keys.append(made);
  }
  pad.append(moves, keys);

  field.addEventListener('keydown', (event) => {
    // The page's keyboard handler would type these a second time.
    event.stopPropagation();
    const special = { Enter: 'ENTER', Backspace: 'BACKSPACE', Escape: 'ESC' }[event.key];
    if (special) {
      event.preventDefault();
      vormlin.typeKey(special);
    }
    if (special === 'ENTER') nameGiven();
  });
  field.addEventListener('beforeinput', (event) => {
    // Text being composed cannot be held back: it is typed when it is done.
    if (!event.cancelable) return;
    event.preventDefault();
    if (event.inputType === 'deleteContentBackward') {
      vormlin.typeKey('BACKSPACE');
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      vormlin.typeKey('ENTER');
      nameGiven();
    } else if (event.data) {
      for (const character of event.data) vormlin.typeKey(character === ' ' ? 'SPACE' : character);
    }
  });
  // Text that came without a cancellable event (a keyboard's word suggestion).
  function typeField() {
    for (const character of field.value) vormlin.typeKey(character === ' ' ? 'SPACE' : character);
    field.value = '';
  }
  field.addEventListener('input', (event) => { if (!event.isComposing) typeField(); });
  field.addEventListener('compositionend', typeField);

  // ------------------------------------------------------------ the screen shown
  let shown = null;
  // The name entry's panel stays after Enter: the name is given until it goes.
  let nameDone = false;
  function nameGiven() {
    nameDone = true;
    field.blur();
    look();
  }
  let cellRows = [];
  let lookPending = false;
  function look() {
    lookPending = false;
    cellRows = rows(vormlin.cells());
    const text = cellRows.join('\n');
    shown = SCREENS.find((one) => text.includes(one.shows)) || null;
    if (!shown || shown.name !== 'name') nameDone = false;
    if (nameDone) shown = null;
    for (const [key, made] of Object.entries(contextKeys)) made.hidden = !shown || !shown.keys.includes(key);
    if ((!shown || shown.name !== 'name') && document.activeElement === field) field.blur();
  }
  document.addEventListener('vormlin-present', () => {
    if (lookPending) return;
    lookPending = true;
    setTimeout(look, 30);
  });

  // The cell under a point of the window, or null off the picture.
  function cellAt(x, y) {
    const box = vormlin.pictureBox();
    if (!box || cellRows.length === 0) return null;
    const rect = canvas.getBoundingClientRect();
    const columns = [...cellRows[0]].length;
    const column = Math.floor(((x - rect.left - box.x) / box.width) * columns);
    const row = Math.floor(((y - rect.top - box.y) / box.height) * cellRows.length);
    if (column < 0 || row < 0 || column >= columns || row >= cellRows.length) return null;
    return { column, row };
  }

  // The menu item of the title that stands at a point: its key, or null.
  function menuItemAt(x, y) {
    const cell = cellAt(x, y);
    if (!cell) return null;
    const text = [...cellRows[cell.row]];
    const joined = text.join('');
    const match = /^ *(S|I|C|ESC) > \S/.exec(joined);
    if (!match) return null;
    const first = joined.length - joined.trimStart().length;
    const last = joined.trimEnd().length - 1;
    return cell.column >= first - 1 && cell.column <= last + 1 ? match[1] : null;
  }

  function tap(x, y) {
    // What a tap means is read off the screen as it is now.
    look();
    if (shown && shown.name === 'name') {
      field.focus();
      return;
    }
    const item = shown && shown.name === 'title' ? menuItemAt(x, y) : null;
    vormlin.typeKey(item || 'SPACE');
  }

  // ------------------------------------------------------------ swipes and taps
  let touchStart = null;
  screen.addEventListener('touchstart', (event) => {
    if (!running() || event.touches.length !== 1) {
      touchStart = null;
      return;
    }
    const touch = event.changedTouches[0];
    touchStart = { id: touch.identifier, x: touch.clientX, y: touch.clientY };
  }, { passive: true });
  screen.addEventListener('touchend', (event) => {
    if (!touchStart) return;
    const touch = [...event.changedTouches].find((one) => one.identifier === touchStart.id);
    if (!touch) return;
    const dx = touch.clientX - touchStart.x;
    const dy = touch.clientY - touchStart.y;
    const begun = touchStart;
    touchStart = null;
    if (!running()) return;
    // No mouse events after it: the touch was the game's.
    event.preventDefault();
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_PX) {
      tap(begun.x, begun.y);
    } else if (Math.abs(dx) > Math.abs(dy)) {
      vormlin.typeKey(dx > 0 ? 'd' : 'a');
    } else {
      vormlin.typeKey(dy > 0 ? 's' : 'w');
    }
  });
  screen.addEventListener('touchcancel', () => { touchStart = null; });

  // ------------------------------------------------------------ layout
  let active = false;
  function layout() {
    if (!active) return;
    // The layout viewport: a page zoomed out for a moment does not change it.
    const widthPx = document.documentElement.clientWidth;
    const heightPx = document.documentElement.clientHeight;
    const landscape = widthPx > heightPx;
    play.classList.toggle('landscape', landscape);
    play.classList.toggle('portrait', !landscape);
    let pictureWidth;
    let cell;
    if (landscape) {
      // A column of keys on each side, the picture as tall as fits between:
      // the room the tallest picture leaves, but never under 120 px a side.
      const tallest = ((heightPx - 2 * GAP_PX) * 4) / 3;
      const side = Math.round(Math.min(200, Math.max(120, (widthPx - tallest - 4 * GAP_PX) / 2)));
      cell = Math.floor(Math.min((side - 2 * 4) / 3, (heightPx - 2 * 4) / 4.4, 64));
      pictureWidth = Math.min(((heightPx - 2 * GAP_PX) * 4) / 3, widthPx - 2 * side - 4 * GAP_PX);
    } else {
      // The keys below: at least three rows of them.
      cell = Math.floor(Math.min((widthPx / 2 - 3 * GAP_PX) / 3.2, 64));
      const padHeight = 3 * cell + 4 * GAP_PX;
      pictureWidth = Math.min(widthPx - 2 * GAP_PX, ((heightPx - padHeight - 2 * GAP_PX) * 4) / 3);
    }
    pictureWidth = Math.floor(Math.max(160, pictureWidth));
    screen.style.width = `${pictureWidth}px`;
    play.style.minHeight = `${heightPx - GAP_PX}px`;
    play.style.setProperty('--cell', `${Math.max(32, cell)}px`);
    vormlin.redraw();
  }

  function useTouch() {
    if (active) return;
    active = true;
    document.documentElement.classList.add('touch');
    screen.parentNode.insertBefore(play, screen);
    play.append(screen, pad);
    screen.append(field);
    const gate = document.getElementById('gate');
    if (gate) gate.textContent = 'Tap to start';
    layout();
    look();
  }

  window.addEventListener('resize', layout);
  window.addEventListener('load', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  const touchScreen = navigator.maxTouchPoints > 0 || 'ontouchstart' in window ||
    (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  if (touchScreen || new URLSearchParams(location.search).get('touch') === '1') useTouch();
  // A touch screen that did not say so shows the pad at its first touch.
  window.addEventListener('touchstart', useTouch, { once: true, passive: true });

  vormlin.touch = { cellAt, layout, active: () => active };
})();
