// Vormlin's service worker, written when the site is built
// (tools/web/make-offline.mjs): every file of the site is kept in a cache
// named after the site's version, so that the page starts and plays with the
// network off. A new version is a new worker: it fetches all the new files
// before it takes over, then drops the caches of every older version. While
// the network answers, the page is given what the site serves, so that its
// files always come from one version and the browser may keep the module's
// compiled code beside its own cache of the file; the kept files stand in
// when it does not. The page's own address with any query (?levels=...) is
// its index.html; paths are taken relative to the worker, so the site works
// in any folder.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `vormlin-${VERSION}`;
const base = new URL('./', self.location).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Straight from the network, past any cache between, so that a version
    // never keeps an older one's file.
    await cache.addAll(FILES.map((file) => new Request(new URL(file, base), { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('vormlin-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(base)) return;
  const url = new URL(request.url);
  let path = url.pathname.slice(new URL(base).pathname.length);
  if (path === '' || request.mode === 'navigate' && path.endsWith('/')) path = `${path}index.html`;
  if (!FILES.includes(path)) return;
  event.respondWith((async () => {
    try {
      return await fetch(request);
    } catch (error) {
      const kept = await (await caches.open(CACHE)).match(new URL(path, base).href);
      if (kept) return kept;
      throw error;
    }
  })());
});
