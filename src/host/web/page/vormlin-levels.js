// The player's own level sets on the page: a picked folder (any level index
// in it; the player is asked when it holds several), and level sets shared
// as a link. The game module reads every index with the game's own reader
// (src/host/web/web_levels.cpp), so that only the files an index names are
// read and kept, each within 1 MiB. A link carries the set after "#levels=":
// the set's parcel (docs/levels.md) as a raw deflate stream in base64url,
// which no server ever sees; a damaged, hostile or oversized one is refused
// with its reason, and unpacking stops at the bounds.
'use strict';

window.vormlinLevels = (() => {
  const INDEX_NAME = 'NVLEVELS.LI';
  // The game's own files besides a set's index and levels: its logo and score table.
  const GAME_FILES = ['kru-lr.bmp', 'TOPSCORE.ASC'];
  const MAX_FILE_BYTES = 1 << 20;
  const MAX_SET_BYTES = 1 << 20;
  const LINK_KEY = 'levels=';
  // Deflate cannot grow a parcel by more than a little: a link longer than
  // this carries more than a set may unpack to.
  const MAX_LINK_LETTERS = Math.ceil((MAX_SET_BYTES * 1.01 + 64) / 3) * 4;

  const upper = (name) => name.toUpperCase();

  // The file the game would find for `name`: the one of that name, else the
  // first in byte order of those that differ only in case.
  function find(files, name) {
    if (files.has(name)) return name;
    const matches = [...files.keys()].filter((other) => upper(other) === upper(name)).sort();
    return matches.length ? matches[0] : null;
  }

  async function readFile(file, name) {
    if (file.size > MAX_FILE_BYTES) throw new Error(`${name} is larger than a level set's file may be (1 MiB)`);
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      throw new Error(`${name} cannot be read (${error.name || error})`);
    }
  }

  // A level index: a name ending in ".LI", or a file whose first field
  // begins with a number, as the level checker tells an index.
  async function isIndex(name, file) {
    if (/\.LI$/i.test(name)) return true;
    if (/\.LEV$/i.test(name) || GAME_FILES.some((own) => upper(own) === upper(name))) return false;
    if (file.size > MAX_FILE_BYTES) return false;
    try {
      const start = new TextDecoder('latin1').decode(await file.slice(0, 32).arrayBuffer());
      return /^[ \t]*[-+]?[0-9]/.test(start);
    } catch {
      return false;
    }
  }

  function base64UrlEncode(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function base64UrlDecode(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    return Uint8Array.from(atob(text.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));
  }

  async function streamAll(readable, maxBytes) {
    const reader = readable.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > maxBytes) {
        reader.cancel().catch(() => {});
        return null;
      }
      parts.push(value);
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const part of parts) {
      all.set(part, at);
      at += part.length;
    }
    return all;
  }

  function through(bytes, transform) {
    const writer = transform.writable.getWriter();
    writer.write(bytes).catch(() => {});
    writer.close().catch(() => {});
    return transform.readable;
  }

  // A short name for a set from a link, the same for the same set.
  function linkSetName(bytes) {
    let hash = 0x811c9dc5;
    for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    return `shared ${hash.toString(16).padStart(8, '0')}`;
  }

  function make({ say, module, store }) {
    // The game module's answer to one of its level calls: [done, text].
    function call(m, name, paths) {
      const { FS } = m;
      const out = '/levels-answer';
      const pointers = paths.map((path) => {
        const bytes = new TextEncoder().encode(path);
        const at = m._malloc(bytes.length + 1);
        m.HEAPU8.set(bytes, at);
        m.HEAPU8[at + bytes.length] = 0;
        return at;
      });
      const outBytes = new TextEncoder().encode(out);
      const outAt = m._malloc(outBytes.length + 1);
      m.HEAPU8.set(outBytes, outAt);
      m.HEAPU8[outAt + outBytes.length] = 0;
      const done = m[`_vormlin_web_${name}`](...pointers, outAt) === 1;
      for (const at of [...pointers, outAt]) m._free(at);
      let answer = new Uint8Array(0);
      try {
        answer = FS.readFile(out);
        FS.unlink(out);
      } catch {
        // nothing written
      }
      return [done, answer];
    }
    const text = (bytes) => new TextDecoder('latin1').decode(bytes);

    function scratchDir(m, name) {
      const { FS } = m;
      const dir = `/levels-${name}`;
      try {
        for (const entry of FS.readdir(dir)) if (entry !== '.' && entry !== '..') FS.unlink(`${dir}/${entry}`);
      } catch {
        FS.mkdirTree(dir);
      }
      return dir;
    }

    // Asks which of several indexes to play; resolves with its name.
    function askIndex(names) {
      return new Promise((resolve) => {
        const old = document.getElementById('index-choice');
        if (old) old.remove();
        const box = document.createElement('div');
        box.id = 'index-choice';
        box.setAttribute('role', 'group');
        box.setAttribute('aria-label', 'Which level index to play');
        const question = document.createElement('p');
        question.textContent = 'This folder holds several level indexes. Which one do you want to play?';
        box.appendChild(question);
        for (const name of names) {
          const button = document.createElement('button');
          button.type = 'button';
          button.textContent = name;
          button.dataset.index = name;
          button.addEventListener('click', () => {
            box.remove();
            resolve(name);
          });
          box.appendChild(button);
        }
        const line = document.getElementById('message');
        if (line && line.parentNode) line.parentNode.insertBefore(box, line);
        else document.body.appendChild(box);
        const first = box.querySelector('button');
        if (first) first.focus();
      });
    }

    // The files to keep of a picked folder ({name: File}): the chosen index
    // (kept as NVLEVELS.LI, the index the game starts on), the level files it
    // names and the game's own files there. Gives {files} or {message}.
    async function folderSet(given, chosen = null) {
      const indexes = [];
      for (const [name, file] of given) if (await isIndex(name, file)) indexes.push(name);
      indexes.sort();
      if (indexes.length === 0) {
        return { message: `No level index here: a level set needs its index file (such as ${INDEX_NAME} or MYLEVELS.LI) beside its level files.` };
      }
      let indexName = chosen && find(new Map(indexes.map((name) => [name, 1])), chosen);
      if (!indexName) indexName = indexes.length === 1 ? indexes[0] : await askIndex(indexes);
      try {
        const files = {};
        const indexBytes = await readFile(given.get(indexName), indexName);
        files[INDEX_NAME] = indexBytes;
        const m = await module();
        const dir = scratchDir(m, 'pick');
        m.FS.writeFile(`${dir}/index`, indexBytes);
        const [done, answer] = await call(m, 'index_names', [`${dir}/index`]);
        if (!done) return { message: `${indexName}: ${text(answer)}` };
        const named = text(answer).split('\n').filter((name) => name);
        for (const name of [...named, ...GAME_FILES]) {
          const found = find(given, name);
          if (!found || upper(found) === upper(indexName)) continue;
          files[found] = await readFile(given.get(found), found);
        }
        return { files, indexName };
      } catch (error) {
        return { message: `${error.message}: the level set was not kept.` };
      }
    }

    // Keeps a picked folder's set and plays it from a fresh page.
    async function useOwnLevels(fileList, name = '', chosen = null) {
      const given = new Map();
      let folder = name;
      for (const file of fileList) {
        const parts = (file.webkitRelativePath || file.name).split('/');
        if (parts.length > 2) continue;  // only the folder's own files
        if (parts.length === 2) folder = parts[0];
        given.set(parts[parts.length - 1], file);
      }
      const set = await folderSet(given, chosen);
      if (set.message) {
        say(set.message);
        return false;
      }
      const setName = (folder || 'my levels').replace(/[^A-Za-z0-9 _.-]/g, '_');
      const failure = await store.keepSet(setName, set.files);
      if (failure) {
        say(`The level set could not be kept in this browser: ${failure}.`);
        return false;
      }
      location.search = `?levels=${encodeURIComponent(setName)}`;
      return true;
    }

    // The link that carries the set `files` ({name: bytes}, the index as
    // NVLEVELS.LI); throws with the reason when the set cannot travel.
    async function makeLink(files) {
      const m = await module();
      const dir = scratchDir(m, 'share');
      for (const [name, bytes] of Object.entries(files)) m.FS.writeFile(`${dir}/${name}`, bytes);
      const [done, parcel] = await call(m, 'pack_set', [`${dir}/${INDEX_NAME}`]);
      if (!done) throw new Error(text(parcel));
      const deflated = await streamAll(through(parcel, new CompressionStream('deflate-raw')), Infinity);
      return `${location.origin}${location.pathname}#${LINK_KEY}${base64UrlEncode(deflated)}`;
    }

    const linkText = () => (location.hash.startsWith(`#${LINK_KEY}`) ? location.hash.slice(1 + LINK_KEY.length) : null);

    // The set a link carries: {files, name} or {message}.
    async function readLink(letters) {
      const refuse = (why) => ({ message: `This link's level set cannot be played: ${why}.` });
      if (letters.length > MAX_LINK_LETTERS) return refuse('it is larger than a level set may be (1 MiB)');
      const deflated = base64UrlDecode(letters);
      if (!deflated || deflated.length === 0) return refuse('it is damaged (letters that are no base64url)');
      let parcel;
      try {
        parcel = await streamAll(through(deflated, new DecompressionStream('deflate-raw')), MAX_SET_BYTES);
      } catch {
        return refuse('it is damaged (no deflate stream)');
      }
      if (!parcel) return refuse('it unpacks to more than 1 MiB');
      const m = await module();
      const { FS } = m;
      const dir = scratchDir(m, 'link');
      FS.writeFile('/levels-link.parcel', parcel);
      const [done, answer] = await call(m, 'unpack_set', ['/levels-link.parcel', dir]);
      FS.unlink('/levels-link.parcel');
      if (!done) return refuse(text(answer));
      const names = text(answer).split('\n').filter((name) => name);
      const files = {};
      names.forEach((name, i) => { files[i === 0 ? INDEX_NAME : name] = FS.readFile(`${dir}/${name}`); });
      return { files, name: linkSetName(parcel) };
    }

    // Opens the link in the page's address, if there is one: the set is kept
    // like own levels and played from a fresh page; gives the files to play
    // at once when they cannot be kept, null when there is nothing to play.
    async function openLink() {
      const letters = linkText();
      if (letters === null) return null;
      history.replaceState(null, '', `${location.pathname}${location.search}`);
      const set = await readLink(letters);
      if (set.message) {
        say(set.message);
        return null;
      }
      const failure = await store.keepSet(set.name, set.files);
      if (failure) {
        say(`The level set of this link could not be kept in this browser (${failure}): it plays once.`);
        return set.files;
      }
      const search = new URLSearchParams(location.search);
      search.set('levels', set.name);
      location.replace(`${location.pathname}?${search}`);
      return new Promise(() => {});  // the fresh page plays it
    }

    // A button that makes the link of the set played, for own sets.
    function offerLink(setName) {
      const controls = document.querySelector('.controls');
      if (!controls) return;
      const button = document.createElement('button');
      button.type = 'button';
      button.id = 'share-link';
      button.textContent = 'Share these levels as a link';
      const field = document.createElement('input');
      field.id = 'link';
      field.readOnly = true;
      field.hidden = true;
      field.setAttribute('aria-label', 'The link to these levels');
      button.addEventListener('click', async () => {
        try {
          const files = await store.loadSet(setName);
          if (!files) throw new Error('the set is no longer kept in this browser');
          field.value = await makeLink(files);
          field.hidden = false;
          field.select();
          if (navigator.clipboard) navigator.clipboard.writeText(field.value).catch(() => {});
          say('The link to these levels is below the buttons; whoever opens it plays them.');
        } catch (error) {
          say(`These levels cannot travel as a link: ${error.message}.`);
        }
      });
      controls.appendChild(button);
      controls.appendChild(field);
    }

    return { useOwnLevels, makeLink, readLink, openLink, offerLink, linkText };
  }

  return { make, base64UrlEncode };
})();
