// The page's first moves, before the JS glue arrives: the wasm is fetched and compiled while the
// glue downloads (web/pre.js gives the compiled module to the glue), and respirello.data, the
// base resources the glue then asks for, is fetched at once (a preload the glue's own request
// takes). Without it, or in a browser lacking what it needs, the glue does both itself.
(function() {
  'use strict';
  var module = window.Module;
  if (!module || typeof WebAssembly !== 'object' || typeof fetch !== 'function') return;
  var fromBytes = function() {
    return fetch('respirello.wasm', {credentials: 'same-origin'}).then(function(reply) {
      if (!reply.ok) throw new Error('respirello.wasm: HTTP ' + reply.status);
      return reply.arrayBuffer();
    }).then(function(bytes) { return WebAssembly.compile(bytes); });
  };
  module['respirelloWasm'] = !WebAssembly.compileStreaming ? fromBytes() :
      WebAssembly.compileStreaming(fetch('respirello.wasm', {credentials: 'same-origin'}))
        // A service that names the file's type otherwise: compiled from its bytes.
        .catch(fromBytes);
  var data = document.createElement('link');
  data.rel = 'preload';
  data.as = 'fetch';
  data.crossOrigin = 'anonymous';
  data.href = 'respirello.data';
  document.head.appendChild(data);
})();
