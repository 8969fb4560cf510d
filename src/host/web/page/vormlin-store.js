// What the page keeps in the browser (IndexedDB): the player's level sets and
// the score table of each. Every failure is told in words and never stops the
// game: a full storage, a database another tab holds blocked, or a browser
// without IndexedDB plays on with what it has. A score save takes the lock
// every tab of the set shares (Web Locks), puts the table other tabs kept
// meanwhile in the game's files for the game's own re-read and merge, and
// lets go once the merged table is kept.
'use strict';

window.vormlinStore = (() => {
  const DB_NAME = 'vormlin';
  const STORE = 'files';
  // An open that neither succeeds nor fails (another tab holds the database
  // for a change of its layout) is given up after this long.
  const OPEN_WAIT_MS = 3000;

  // One object store of files. A level set's files are kept under
  // "set/<name>/<file>"; a saved score table under "score/<set>/<file>#<n>",
  // with "score/<set>/<file>" naming the copy in force. A save writes the new
  // copy, points at it and drops the old one in one transaction, so that a
  // page closed meanwhile leaves the old table or the new one.
  let dbPromise = null;
  let failure = '';

  function why(error) {
    const name = error && error.name;
    if (name === 'QuotaExceededError') return "this browser's storage for the page is full";
    if (name === 'VersionError') return 'a newer page keeps its files in this browser';
    if (name === 'InvalidStateError' || name === 'SecurityError') return 'this browser keeps no files for the page here';
    return `${error}`;
  }

  function openDb() {
    if (!dbPromise) {
      dbPromise = new Promise((resolve) => {
        let request;
        const give = (db, reason = '') => {
          if (reason) failure = reason;
          clearTimeout(timer);
          resolve(db);
        };
        const timer = setTimeout(() => give(null, 'another tab of the page holds its storage blocked'), OPEN_WAIT_MS);
        try {
          request = indexedDB.open(DB_NAME, 1);
        } catch (error) {
          give(null, window.indexedDB ? why(error) : 'this browser has no IndexedDB');
          return;
        }
        request.onupgradeneeded = () => request.result.createObjectStore(STORE);
        request.onsuccess = () => {
          const db = request.result;
          // Another tab's change of the layout waits for no one here.
          db.onversionchange = () => db.close();
          give(db);
        };
        request.onerror = () => give(null, why(request.error));
      });
    }
    return dbPromise;
  }

  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = transaction.onerror = () => reject(transaction.error);
    });
  }

  const scoresPrefix = (set) => `score/${set}/`;

  async function readScores(db, set, only = null) {
    const store = db.transaction(STORE, 'readonly').objectStore(STORE);
    const prefix = scoresPrefix(set);
    const keys = only ? [prefix + only] : await done(store.getAllKeys(IDBKeyRange.bound(prefix, `${prefix}\uffff`)));
    const tables = {};
    for (const key of keys) {
      if (key.includes('#')) continue;
      const copy = await done(store.get(key));
      const bytes = copy ? await done(store.get(copy)) : null;
      if (bytes) tables[key.slice(prefix.length)] = new Uint8Array(bytes);
    }
    return tables;
  }

  function make(say) {
    const tell = (what) => say(`${what}: ${failure}. The game plays on.`);

    async function loadScores(set) {
      // A browser that keeps nothing of the page yet has no tables: the
      // database is made at the first save, not before the first picture.
      if (!dbPromise && window.indexedDB && indexedDB.databases) {
        const known = await Promise.race([indexedDB.databases().catch(() => null),
          new Promise((resolve) => { setTimeout(() => resolve(null), OPEN_WAIT_MS); })]);
        if (known && !known.some((db) => db.name === DB_NAME)) return {};
      }
      const db = await openDb();
      if (!db) {
        tell('The scores kept in this browser cannot be read');
        return {};
      }
      try {
        return await readScores(db, set);
      } catch (error) {
        failure = why(error);
        tell('The scores kept in this browser cannot be read');
        return {};
      }
    }

    let saving = Promise.resolve();
    function saveScore(set, name, bytes) {
      saving = saving.then(async () => {
        const db = await openDb();
        if (!db) throw new Error(failure);
        const transaction = db.transaction(STORE, 'readwrite');
        const store = transaction.objectStore(STORE);
        const pointer = scoresPrefix(set) + name;
        const old = await done(store.get(pointer));
        const generation = old ? Number(old.slice(old.lastIndexOf('#') + 1)) + 1 : 1;
        const copy = `${pointer}#${generation}`;
        store.put(bytes, copy);
        store.put(copy, pointer);
        if (old) store.delete(old);
        await finished(transaction);
      }).catch((error) => {
        failure = why(error);
        tell('The scores could not be kept in this browser');
      });
      return saving;
    }

    // The score save's lock: held from the game's re-read of its table to the
    // end of the save that follows; the table in the game's files is replaced
    // by the one kept now, which another tab may have saved meanwhile.
    let release = null;
    function lockScores(set, FS, path, name) {
      const refresh = async () => {
        const db = await openDb();
        if (!db) return;
        try {
          const tables = await readScores(db, set, name);
          if (tables[name]) FS.writeFile(path, tables[name]);
        } catch {
          // The game re-reads what its files hold.
        }
      };
      if (!navigator.locks) return refresh();
      return new Promise((resolve) => {
        navigator.locks.request(`vormlin/${set}/${name}`, () => new Promise((letGo) => {
          release = letGo;
          refresh().then(resolve);
        })).catch(() => refresh().then(resolve));
      });
    }
    function unlockScores() {
      const letGo = release;
      release = null;
      if (letGo) saving.then(letGo);
    }

    async function loadSet(set) {
      const db = await openDb();
      if (!db) return null;
      try {
        const store = db.transaction(STORE, 'readonly').objectStore(STORE);
        const prefix = `set/${set}/`;
        const range = IDBKeyRange.bound(prefix, `${prefix}\uffff`);
        const keys = await done(store.getAllKeys(range));
        const values = await done(store.getAll(range));
        if (keys.length === 0) return null;
        const files = {};
        keys.forEach((key, i) => { files[key.slice(prefix.length)] = new Uint8Array(values[i]); });
        return files;
      } catch (error) {
        failure = why(error);
        return null;
      }
    }

    // Keeps a level set; the reason in words when it could not be kept.
    async function keepSet(set, files) {
      const db = await openDb();
      if (!db) return failure;
      try {
        const transaction = db.transaction(STORE, 'readwrite');
        const store = transaction.objectStore(STORE);
        const prefix = `set/${set}/`;
        store.delete(IDBKeyRange.bound(prefix, `${prefix}\uffff`));
        for (const [name, bytes] of Object.entries(files)) store.put(bytes, prefix + name);
        await finished(transaction);
        return '';
      } catch (error) {
        return why(error);
      }
    }

    return {
      loadScores, saveScore, lockScores, unlockScores, loadSet, keepSet,
      saving: () => saving,
      failure: () => failure,
    };
  }

  return { make };
})();
