// Vormlin's page for a screen reader. The characters the screen shows (the
// menus, the pages, the status lines, the level's title, the name entry, the
// banner) are kept as text beside the picture, row for row as a headless
// `cells` capture writes them, and a polite live region says what changed: the
// new text of each row that changed, never the whole screen at every change.
// Alt+H (or the page's button) says what stands around the hero.
// Uses `window.vormlin` (vormlin-page.js): cells.
'use strict';

(() => {
  const vormlin = window.vormlin;
  if (!vormlin) return;

  // At most this many changed rows are said at once; the rest are counted.
  const MOST_ROWS_SAID = 6;
  const SETTLE_MS = 100;
  const HERO = '@';
  const TILE_NAMES = {
    ' ': 'floor', '#': 'wall', '~': 'barrier', D: 'door', '%': 'trap', L: 'exit', k: 'key', '*': 'star',
    $: 'coin', '&': 'enemy',
  };
  const AROUND = [
    ['up', -1, 0], ['right', 0, 1], ['down', 1, 0], ['left', 0, -1],
    ['up and left', -1, -1], ['up and right', -1, 1], ['down and right', 1, 1], ['down and left', 1, -1],
  ];

  const section = document.createElement('section');
  section.setAttribute('aria-label', "The game's text");
  section.className = 'reader';
  const mirror = document.createElement('pre');
  mirror.id = 'mirror';
  mirror.className = 'unseen';
  mirror.setAttribute('aria-label', 'What the screen shows');
  const spoken = document.createElement('div');
  spoken.id = 'spoken';
  spoken.className = 'unseen';
  spoken.setAttribute('aria-live', 'polite');
  spoken.setAttribute('aria-atomic', 'true');
  section.append(mirror, spoken);
  const message = document.getElementById('message');
  if (message) message.before(section); else document.body.append(section);

  const said = [];
  function say(text) {
    said.push(text);
    if (said.length > 100) said.shift();
    // Emptied first, so the same words said again are heard again.
    spoken.textContent = '';
    setTimeout(() => { spoken.textContent = text; }, 0);
  }

  // A row as it is said: without the blocks of the picture's drawn band and frames.
  const wordsOf = (row) => row.replace(/[\u2580-\u259f]/g, ' ').replace(/ +/g, ' ').trim();

  let rows = [];
  function rowsOf(text) {
    const all = text.split('\n');
    if (all.length && all[all.length - 1] === '') all.pop();
    return all;
  }

  function follow() {
    pending = false;
    const text = vormlin.cells();
    if (text === '' || text === mirror.textContent) return;
    mirror.textContent = text;
    const now = rowsOf(text);
    const changed = [];
    now.forEach((row, i) => {
      const words = wordsOf(row);
      if (row !== rows[i] && words !== '') changed.push(words);
    });
    rows = now;
    if (changed.length === 0) return;
    // A new screen: its rows of words (titles, menus, status lines), not its drawing.
    const worded = changed.length > MOST_ROWS_SAID ? changed.filter((row) => /[A-Za-z]{2}/.test(row)) : changed;
    const shown = worded.slice(0, MOST_ROWS_SAID);
    if (worded.length > shown.length) shown.push(`and ${worded.length - shown.length} more rows`);
    say(shown.join('\n'));
  }
  let pending = false;
  document.addEventListener('vormlin-present', () => {
    if (pending) return;
    pending = true;
    setTimeout(follow, SETTLE_MS);
  });

  // What stands around the hero, in words.
  function aroundHero() {
    const cells = rowsOf(vormlin.cells()).map((row) => [...row]);
    const row = cells.findIndex((one) => one.includes(HERO));
    if (row < 0) return 'The hero is not on the screen.';
    const column = cells[row].indexOf(HERO);
    const parts = AROUND.map(([where, down, across]) => {
      const symbol = (cells[row + down] || [])[column + across];
      const name = symbol === undefined ? 'the edge' : (TILE_NAMES[symbol] || `"${symbol}"`);
      return `${where}: ${name}`;
    });
    return `Around the hero, row ${row + 1}, column ${column + 1}: ${parts.join(', ')}.`;
  }
  const readAround = () => say(aroundHero());

  document.addEventListener('keydown', (event) => {
    if (event.altKey && !event.ctrlKey && !event.metaKey && event.code === 'KeyH') {
      event.preventDefault();
      event.stopPropagation();
      readAround();
    }
  }, true);
  const controls = document.querySelector('.controls');
  if (controls) {
    const button = document.createElement('button');
    button.type = 'button';
    button.id = 'around';
    button.innerHTML = 'Around the hero <kbd>Alt+H</kbd>';
    button.addEventListener('click', readAround);
    controls.prepend(button);
  }

  vormlin.reader = { said: () => [...said], mirror: () => mirror.textContent, aroundHero };
})();
