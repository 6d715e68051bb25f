// The site's start-up, before main(): the data folder (/data, passed as --data-dir) lives on
// IndexedDB through IDBFS and is read in before the app starts, so it finds what the last visit
// stored. Once it is read, Module.respirelloStorage asks platform/core/web_storage.js to sync it
// back after every durable write. When it cannot be read, the app runs on an empty folder in
// memory and nothing is synced, so that what IndexedDB holds is never written over.
Module['arguments'] = Module['arguments'] || ['--data-dir', '/data'];
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('respirello-storage');
  FS.syncfs(true, function(err) {
    if (err) {
      console.error('respirello: the stored data cannot be read (' + err + '); nothing of this ' +
                    'visit is stored');
    } else {
      Module['respirelloStorage'] = {};
    }
    removeRunDependency('respirello-storage');
  });
}]);
