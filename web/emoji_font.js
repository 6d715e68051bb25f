// The colour emoji face, fetched when a text first needs it. It is as large as everything else a
// visit fetches, and only a character the text fonts lack (an emoji in a therapy's label) needs it,
// so it is not packed: the app's fonts find an empty file where the system keeps the face
// (platform/backend/fonts.h) and open it at the first such character, and that opening fetches
// it, once, from NotoColorEmoji.ttf beside the page. The fetch is synchronous (the app opens a font
// as it draws a line) and blocks the page while it lasts, once a visit at most; the service worker
// serves later ones from its cache. A face that cannot be fetched stays empty, and the fonts draw
// those characters as the missing-glyph box, as they do without the face.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  var folder = '/usr/share/fonts/truetype/noto', name = 'NotoColorEmoji.ttf';
  FS.mkdirTree(folder);
  var node = FS.createDataFile(folder, name, new Uint8Array(0), true, false, false);
  var tried = false;
  var open = node.stream_ops.open;
  node.stream_ops = Object.assign({}, node.stream_ops, {open: function(stream) {
    if (!tried) {
      tried = true;
      try {
        var request = new XMLHttpRequest();
        request.open('GET', name, false);
        // Bytes as they are: a synchronous request outside a worker takes no array buffer.
        request.overrideMimeType('text/plain; charset=x-user-defined');
        request.send(null);
        if (request.status !== 200) throw new Error('HTTP ' + request.status);
        var text = request.responseText, bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
        node.contents = bytes;
        node.usedBytes = bytes.length;
      } catch (err) {
        console.error('respirello: the emoji face cannot be fetched (' + err.message + '); emoji ' +
                      'show as boxes');
      }
    }
    if (open) open(stream);
  }});
}]);
