// The web backends' side in JS (platform/backend/web_backend.cpp, web_headless_backend.cpp).
mergeInto(LibraryManager.library, {
  // What wakes the browser's loop from its pause: the fetches' replies and a failed storage sync
  // call Module.respirelloWake.
  // SDL's audio and its callbacks call two functions of Emscripten's library by name, which
  // Emscripten's own port of SDL would bring in.
  respirello_web_loop_init__deps: ['$autoResumeAudioContext', '$dynCall'],
  respirello_web_loop_init: function() {
    Module['respirelloWake'] = function() { _respirello_web_wake(); };
  },

  // Under Node, a scripted or idle run sleeps here until a fetch brings something or timeout_ms
  // passes (negative: an hour, and the host looks again): the fetches run in a worker, whose
  // events are taken in here (platform/net/web_fetch.js). Nothing in flight, it sleeps on a
  // counter no one bumps. In a browser it never sleeps: the page's loop does.
  respirello_web_wait: function(timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 3600000;
    // -1: nothing in flight, so it did not wait.
    if (Module['respirelloFetchPump'] && Module['respirelloFetchPump'](timeout_ms) >= 0) return;
    if (timeout_ms > 0 && typeof process === 'object' && process.versions && process.versions.node) {
      if (!Module['respirelloIdle']) Module['respirelloIdle'] = new Int32Array(new SharedArrayBuffer(4));
      Atomics.wait(Module['respirelloIdle'], 0, 0, timeout_ms);
    }
  },
});
