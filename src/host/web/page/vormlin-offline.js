// Makes the page work offline and installable: registers the site's service
// worker (service-worker.js, written by tools/web/make-offline.mjs when the
// site is built), which keeps every file of the site under the site's version
// and replaces them all when the site changes. Only where the browser allows
// one: over HTTPS, or from this machine (127.0.0.1, localhost).
'use strict';

(() => {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  // A while after the page has loaded: the worker's first fetch of every file
  // of the site takes nothing from the game's start.
  const START_AFTER_MS = 1000;
  window.addEventListener('load', () => setTimeout(() => {
    navigator.serviceWorker.register('service-worker.js', { scope: './' }).catch(() => {
      // The page plays online as before.
    });
  }, START_AFTER_MS));
})();
