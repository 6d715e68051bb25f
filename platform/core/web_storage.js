// The browser's storage under the data folder: IndexedDB through Emscripten's IDBFS. The page's
// start-up (web/pre.js) mounts it, reads it in before main() and sets Module.respirelloStorage.
// After every durable write the C++ side asks for a sync back (platform/core/storage_sync.h): it
// runs once the current turn is over, one at a time, and once more when asked again meanwhile. A
// sync IndexedDB refuses (its quota reached) is told to the C++ side as a failed write. Under
// Node (NODERAWFS) the data folder is the real one: nothing is mounted and nothing synced.
mergeInto(LibraryManager.library, {
  respirello_sync_storage__deps: ['$FS'],
  respirello_sync_storage: function() {
    var s = Module['respirelloStorage'];
    if (!s) return;
    s.wanted = true;
    if (s.running || s.scheduled) return;
    var run = function() {
      s.scheduled = false;
      if (!s.wanted) return;
      s.wanted = false;
      s.running = true;
      FS.syncfs(false, function(err) {
        s.running = false;
        s.syncs = (s.syncs || 0) + 1;
        if (err) {
          console.error('respirello: IndexedDB refused a sync (' +
                        ((err && (err.name || err.message)) || String(err)) + ')');
          _respirello_storage_sync_failed();
          if (Module['respirelloWake']) Module['respirelloWake']();
        }
        if (s.wanted && !s.scheduled) {
          s.scheduled = true;
          setTimeout(run, 0);
        }
      });
    };
    s.scheduled = true;
    setTimeout(run, 0);
  },
});
