// Vormlin's page, the pointer of the level editor (?args=--edit): the main
// mouse button and a finger on the picture become the pointer, as cells of
// the 40 x 25 grid (see src/console/host.h): a press where the button or
// finger goes down, a drag each time it moves onto another cell, a release
// where it comes up. While the editor runs, a finger on the picture is the
// pointer only, not the game's swipes and taps (vormlin-touch.js); the game
// itself gets no pointer. Also the page's link to the editor, on the level
// set in play. Uses `window.vormlin` (vormlin-page.js): point, pictureBox, state.
'use strict';

(() => {
  const COLUMNS = 40;
  const ROWS = 25;
  const PRESS = 0;
  const DRAG = 1;
  const RELEASE = 2;
  const canvas = document.getElementById('canvas');
  const params = new URLSearchParams(location.search);
  const editing = (params.get('args') || '').split(' ').includes('--edit');
  let down = null;  // the cell last reported while the button or finger is down

  // The cell under a point of the page, or null off the picture's canvas.
  function cellAt(clientX, clientY) {
    const page = window.vormlin;
    const picture = page && page.pictureBox();
    if (!picture || picture.width <= 0 || picture.height <= 0) return null;
    const box = canvas.getBoundingClientRect();
    const x = clientX - box.left - picture.x;
    const y = clientY - box.top - picture.y;
    const column = Math.min(COLUMNS, Math.max(1, Math.floor((x * COLUMNS) / picture.width) + 1));
    const row = Math.min(ROWS, Math.max(1, Math.floor((y * ROWS) / picture.height) + 1));
    return { row, column };
  }

  function report(action, clientX, clientY) {
    const page = window.vormlin;
    if (!page || !page.state().running) return false;
    const cell = cellAt(clientX, clientY);
    if (!cell) return false;
    if (action === DRAG && (!down || (down.row === cell.row && down.column === cell.column))) return true;
    if (action === RELEASE && !down) return true;
    down = action === RELEASE ? null : cell;
    page.point(action, cell.row, cell.column);
    return true;
  }

  if (canvas && editing) {
    canvas.addEventListener('mousedown', (event) => {
      if (event.button === 0 && report(PRESS, event.clientX, event.clientY)) event.preventDefault();
    });
    window.addEventListener('mousemove', (event) => {
      if (down && (event.buttons & 1)) report(DRAG, event.clientX, event.clientY);
    });
    window.addEventListener('mouseup', (event) => {
      if (event.button === 0 && down) report(RELEASE, event.clientX, event.clientY);
    });
    // One finger is the pointer; the page does not scroll under it, and the
    // game's swipes and taps do not see it.
    const touch = (action) => (event) => {
      const finger = event.changedTouches[0];
      if (finger && report(action, finger.clientX, finger.clientY)) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    canvas.addEventListener('touchstart', touch(PRESS), { passive: false });
    canvas.addEventListener('touchmove', touch(DRAG), { passive: false });
    canvas.addEventListener('touchend', touch(RELEASE), { passive: false });
    canvas.addEventListener('touchcancel', touch(RELEASE), { passive: false });
  }

  // The editor on the level set in play: the bundled set is edited as the
  // browser's own copy of it, and every save stays in this browser.
  const edit = document.getElementById('edit');
  if (edit) {
    const link = new URLSearchParams();
    if (params.get('levels')) link.set('levels', params.get('levels'));
    if (!editing) link.set('args', '--edit');
    edit.href = `?${link}`;
    edit.textContent = editing ? 'Play these levels' : 'Edit these levels';
  }
})();
