// The colour emoji face, fetched when a text first needs it. It is as large as everything else a
// visit fetches, and only a character the text fonts lack (an emoji in a therapy's label) needs it,
// so it is not packed: the app's fonts find an empty file where the system keeps the face
// (platform/backend/fonts.h) and open it at the first such character. That opening starts the
// fetch of NotoColorEmoji.ttf beside the page, once a visit (the service worker serves later visits
// from its cache), and finds the file still empty: the text is drawn at once with the
// missing-glyph box, as without the face, and the page goes on while the face downloads. When it
// arrives it fills the file and the app is told (respirello_web_emoji_face_fetched): the fonts open
// it, and the texts drawn with a box are measured and drawn again in colour. A face that cannot be
// fetched is said once on the console, and those characters keep the box.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  var folder = '/usr/share/fonts/truetype/noto', name = 'NotoColorEmoji.ttf';
  FS.mkdirTree(folder);
  var node = FS.createDataFile(folder, name, new Uint8Array(0), true, false, false);
  var started = false;

  function arrived(buffer) {
    var bytes = new Uint8Array(buffer);
    if (bytes.length === 0) throw new Error('an empty file');
    node.contents = bytes;
    node.usedBytes = bytes.length;
    if (Module['_respirello_web_emoji_face_fetched']) Module['_respirello_web_emoji_face_fetched']();
  }

  function fetchFace() {
    fetch(name).then(function(reply) {
      if (!reply.ok) throw new Error('HTTP ' + reply.status);
      return reply.arrayBuffer();
    }).then(arrived).catch(function(err) {
      console.error('respirello: the emoji face cannot be fetched (' + err.message + '); emoji ' +
                    'show as boxes');
    });
  }

  var open = node.stream_ops.open;
  node.stream_ops = Object.assign({}, node.stream_ops, {open: function(stream) {
    if (!started) {
      started = true;
      fetchFace();
    }
    if (open) open(stream);
  }});
}]);
