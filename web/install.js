// The page's half of working offline: registers the site's service worker (service-worker.js),
// which browsers allow only in a secure context (HTTPS, or http://localhost and 127.0.0.1), and
// tells it which of the site's files this visit fetched, so that those fetched before it took the
// page over (a first visit's glue, wasm and packs) are kept too. Elsewhere it does nothing: the
// page works as it would without it, online.
(function() {
  'use strict';
  if (!window.isSecureContext || !('serviceWorker' in navigator)) return;

  function sameOrigin(name) {
    try {
      return new URL(name).origin === location.origin;
    } catch (e) {
      return false;
    }
  }

  function post(worker, entries) {
    const urls = entries.map(function(e) { return e.name; }).filter(sameOrigin);
    if (worker && urls.length) worker.postMessage({keep: urls});
  }

  window.addEventListener('load', function() {
    navigator.serviceWorker.register('service-worker.js', {scope: './'})
      .then(function() { return navigator.serviceWorker.ready; })
      .then(function(registration) {
        post(registration.active, performance.getEntriesByType('resource'));
        // Files fetched from now on (a pack or a font asked for later) pass through the worker,
        // which keeps them; naming them again is harmless and covers the moment before it took
        // the page over.
        if (typeof PerformanceObserver === 'function') {
          new PerformanceObserver(function(list) {
            post(registration.active, list.getEntries());
          }).observe({type: 'resource'});
        }
      })
      .catch(function(error) {
        console.warn('respirello: the app is not kept for offline use (' + error + ')');
      });
  });
})();
