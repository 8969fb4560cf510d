// Vormlin's page with gamepads, through the browser's Gamepad API, with the
// window's default controls: the D-pad and the left stick type w, a, s, d; A
// types SPACE, B ESC, Start ENTER and X r. A button types its key once as it
// is pressed; a stick direction once as the stick is pushed past the middle
// of its travel, and again only after it came back near the centre. Pads may
// come and go at any time: they are read while any is there, each frame.
// Uses `window.vormlin` (vormlin-page.js): typeKey, start, state.
'use strict';

(() => {
  const vormlin = window.vormlin;
  if (!vormlin || !navigator.getGamepads) return;

  // The standard mapping's buttons and the keys they type.
  const BUTTONS = [
    { index: 12, key: 'w' }, { index: 13, key: 's' }, { index: 14, key: 'a' }, { index: 15, key: 'd' },
    { index: 0, key: 'SPACE' }, { index: 1, key: 'ESC' }, { index: 9, key: 'ENTER' }, { index: 2, key: 'r' },
  ];
  const STICK_PUSHED = 0.5;
  const STICK_AT_REST = 0.25;

  // What each pad (by its index) held at the last look.
  const held = new Map();
  let looking = false;

  function type(key) {
    if (!vormlin.state().started) {
      vormlin.start();
      return;
    }
    vormlin.typeKey(key);
  }

  // The key a stick axis moved to `value` types, or null; `was` is where it
  // was pushed (-1, 0, 1) and is updated.
  function moveStick(was, value, less, more) {
    if (was.at === 0) {
      if (value <= -STICK_PUSHED) { was.at = -1; return less; }
      if (value >= STICK_PUSHED) { was.at = 1; return more; }
    } else if (Math.abs(value) < STICK_AT_REST) {
      was.at = 0;
    }
    return null;
  }

  function pads() {
    let list = [];
    try {
      list = [...(navigator.getGamepads() || [])];
    } catch {
      list = [];
    }
    return list.filter((pad) => pad && pad.connected !== false);
  }

  function lookAt(pad) {
    let state = held.get(pad.index);
    const fresh = !state || state.id !== pad.id;
    if (fresh) {
      // A pad plugged in with a button down types nothing until it is let go of.
      state = { id: pad.id, buttons: new Set(), x: { at: 0 }, y: { at: 0 } };
      held.set(pad.index, state);
    }
    for (const { index, key } of BUTTONS) {
      const button = pad.buttons[index];
      const down = !!button && (button.pressed || button.value > 0.5);
      if (down && !state.buttons.has(index)) {
        state.buttons.add(index);
        if (!fresh) type(key);
      } else if (!down) {
        state.buttons.delete(index);
      }
    }
    const typed = [moveStick(state.x, pad.axes[0] || 0, 'a', 'd'), moveStick(state.y, pad.axes[1] || 0, 'w', 's')];
    for (const key of typed) if (key && !fresh) type(key);
  }

  function look() {
    const present = pads();
    const seen = new Set(present.map((pad) => pad.index));
    for (const index of [...held.keys()]) if (!seen.has(index)) held.delete(index);
    for (const pad of present) lookAt(pad);
    if (present.length === 0) {
      looking = false;
      return;
    }
    requestAnimationFrame(look);
  }

  function startLooking() {
    if (looking) return;
    looking = true;
    requestAnimationFrame(look);
  }

  window.addEventListener('gamepadconnected', startLooking);
  window.addEventListener('gamepaddisconnected', startLooking);
  if (pads().length) startLooking();

  vormlin.gamepads = () => [...held.keys()];
})();
