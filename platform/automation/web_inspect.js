// window.respirello: the page's view of the app for tests and tools (platform/automation/
// web_inspect.cpp answers each call with JSON text).
mergeInto(LibraryManager.library, {
  respirello_inspect_install__deps: ['malloc', 'free'],
  respirello_inspect_install: function() {
    if (typeof window !== 'object') return;
    function read(pointer) { return JSON.parse(UTF8ToString(pointer)); }
    var inspect = {
      // The display tree as the driver's dump writes it (content units); null between launches.
      dump: function() { return read(_respirello_inspect_dump()); },
      // What expect-state NAME reads; undefined for a name the app keeps no value by.
      state: function(name) {
        var text = String(name);
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        try {
          var answer = read(_respirello_inspect_state(buffer));
          return answer.known ? answer.value : undefined;
        } finally {
          _free(buffer);
        }
      },
      // The device's notifications: {badge, pending: [...], delivered: [...]}, each as stored.
      notifications: function() { return read(_respirello_inspect_notifications()); },
      // The display's pixels and where content units lie on them; null between launches.
      metrics: function() { return read(_respirello_inspect_metrics()); },
      // A content point as a point of the page (CSS pixels from the viewport's top-left corner),
      // wherever the page places and scales the canvas.
      point: function(x, y) {
        var m = inspect.metrics();
        var canvas = Module['canvas'];
        if (!m || !canvas) return null;
        var box = canvas.getBoundingClientRect();
        var px = m.origin_px_x + x * m.scale_x, py = m.origin_px_y + y * m.scale_y;
        return {x: box.left + px * box.width / canvas.width,
                y: box.top + py * box.height / canvas.height};
      },
    };
    window['respirello'] = inspect;
  },
});
