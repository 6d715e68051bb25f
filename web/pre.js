// The site's start-up, before main(): the data folder (/data, passed as --data-dir) lives on
// IndexedDB through IDBFS and is read in before the app starts, so it finds what the last visit
// stored. Once it is read, Module.respirelloStorage asks platform/core/web_storage.js to sync it
// back after every durable write. When it cannot be read, the app runs on an empty folder in
// memory and nothing is synced, so that what IndexedDB holds is never written over.
//
// main() is not called as the runtime starts (noInitialRun) but once the page knows its device:
// the URL options (url_options.js) and the viewport (device_choice.js) choose it, the app's own
// table says its pixels and the picture variants it draws with, the canvas is laid out, and the
// packs of those variants (web/pack_pictures.py) are fetched into the file system beside
// respirello.data's base pictures. A pack that cannot be fetched is reported and the base pictures stand in for it.
//
// The data folder is read while the packs are fetched: main() waits for both.
Module['arguments'] = Module['arguments'] || ['--data-dir', '/data'];
Module['noInitialRun'] = true;
var respirelloStorageRead = null;
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  respirelloStorageRead = new Promise(function(resolve) {
    FS.syncfs(true, function(err) {
      if (err) {
        console.error('respirello: the stored data cannot be read (' + err + '); nothing of ' +
                      'this visit is stored');
      } else {
        Module['respirelloStorage'] = {};
      }
      resolve();
    });
  });
}]);

// The wasm the page began compiling before the glue came (web/early_start.js).
if (Module['respirelloWasm']) {
  Module['instantiateWasm'] = function(imports, receive) {
    Module['respirelloWasm'].then(function(compiled) {
      return WebAssembly.instantiate(compiled, imports).then(function(instance) {
        receive(instance, compiled);
      });
    }).catch(function(err) {
      abort('the app cannot start: ' + err);
    });
    return {};
  };
}
Module['postRun'] = (Module['postRun'] || []).concat([respirelloStart]);

// The app's answer for a device (platform/backend/web_backend.cpp): {pixels, variants}, or null
// for a name it has no profile of.
function respirelloDevice(name, model, width, height) {
  var top = stackSave();
  try {
    var answer = _respirello_web_device(allocateUTF8OnStack(name), allocateUTF8OnStack(model),
                                        width, height);
    return answer ? JSON.parse(UTF8ToString(answer)) : null;
  } finally {
    stackRestore(top);
  }
}

// Fetches a pack of pictures (web/pack_pictures.py) into the file system; resolves to the number
// of files it held.
function respirelloLoadPack(url) {
  return fetch(url).then(function(reply) {
    if (!reply.ok) throw new Error('HTTP ' + reply.status);
    return reply.arrayBuffer();
  }).then(function(buffer) {
    if (buffer.byteLength < 4) throw new Error('it is cut short');
    var length = new DataView(buffer).getUint32(0, true);
    if (4 + length > buffer.byteLength) throw new Error('it is cut short');
    var files = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    var at = 4 + length;
    files.forEach(function(file) {
      var path = file[0], size = file[1];
      if (at + size > buffer.byteLength) throw new Error('it is cut short');
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(buffer, at, size), {canOwn: true});
      at += size;
    });
    return files.length;
  });
}

function respirelloStart() {
  var options = respirelloUrlOptions(location.search);
  options.problems.forEach(function(line) { console.warn('respirello: ' + line); });
  var viewport = function() {
    return {width: window.innerWidth, height: window.innerHeight, dpr: window.devicePixelRatio || 1};
  };
  var here = viewport();
  var choice = respirelloDeviceChoice({userAgent: navigator.userAgent,
                                       maxTouchPoints: navigator.maxTouchPoints || 0,
                                       width: here.width, height: here.height, dpr: here.dpr});
  var args, device = null;
  if (options.device) {
    device = respirelloDevice(options.device, '', 0, 0);
    if (device) args = ['--device', options.device];
    else console.warn('respirello: the URL option ?device=' + options.device + ' is ignored: ' +
                      'the app has no device of that name');
  }
  if (!device && choice.fill) {
    device = respirelloDevice('', choice.model, choice.pixels[0], choice.pixels[1]);
    args = ['--screen', choice.pixels[0] + 'x' + choice.pixels[1], '--model', choice.model];
  }
  if (!device) {
    device = respirelloDevice(choice.device || 'iphone5', '', 0, 0);
    args = ['--device', choice.device || 'iphone5'];
  }

  var canvas = Module['canvas'];
  var place = function() {
    var layout = respirelloCanvasLayout(choice.fill, device.pixels, viewport());
    canvas.style.position = 'absolute';
    canvas.style.left = layout.left + 'px';
    canvas.style.top = layout.top + 'px';
    canvas.style.width = layout.width + 'px';
    canvas.style.height = layout.height + 'px';
    Module['respirelloCanvas'] = layout;
    if (Module['_respirello_web_canvas_resized'])
      Module['_respirello_web_canvas_resized'](layout.backingWidth, layout.backingHeight);
  };
  place();
  window.addEventListener('resize', place);

  // The best variant's pack, and of each variant it falls back to only what the best lacks.
  var variants = device.variants.filter(function(suffix) { return suffix !== ''; });
  Promise.all([respirelloStorageRead].concat(variants.map(function(suffix, i) {
    var url = 'pictures' + suffix + (i ? '.under' + variants[0] : '') + '.pack';
    return respirelloLoadPack(url).catch(function(err) {
      console.error('respirello: the pictures of ' + url + ' cannot be loaded (' + err.message +
                    '); the base pictures stand in for them');
    });
  }))).then(function() {
    callMain(Module['arguments'].concat(args, options.args));
  });
}
