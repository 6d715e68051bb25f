// The page's side of the text box (platform/backend/web_text_input.cpp): one <input id=
// "respirello-text">, fixed over the canvas where the field that has the keyboard lies, in the
// field's look. Its keys never reach SDL's handlers on the window (they would type twice), and
// touches on it stay its own (the caret, the selection). Each edit reports the whole value; Return
// (not while an input method composes) is Return; losing the focus to the page (not to another
// window or tab) takes the focus off the field. After each report the app's loop is woken.
mergeInto(LibraryManager.library, {
  $respirelloTextBox__deps: ['malloc', 'free'],
  $respirelloTextBox: {
    input: null,
    hiding: false,
    wake: function() {
      if (Module['respirelloWake']) Module['respirelloWake']();
    },
    // A lone half of a surrogate pair would not be UTF-8: it becomes U+FFFD.
    wellFormed: function(text) {
      return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
                          function(m, before) {
                            return (before === undefined ? '' : before) + '\uFFFD';
                          });
    },
    make: function() {
      var box = respirelloTextBox;
      if (box.input) return box.input;
      var input = document.createElement('input');
      input.id = 'respirello-text';
      input.type = 'text';
      input.setAttribute('enterkeyhint', 'done');
      input.setAttribute('autocomplete', 'off');
      input.setAttribute('aria-label', 'text');
      var s = input.style;
      s.position = 'fixed';
      s.display = 'none';
      s.margin = '0';
      s.border = 'none';
      s.outline = 'none';
      s.borderRadius = '0';
      s.boxSizing = 'border-box';
      s.paddingTop = s.paddingBottom = s.paddingRight = '0';
      s.fontFamily = 'Helvetica, Arial, sans-serif';
      s.zIndex = '10';
      // A page that selects nothing under a finger (iOS Safari then types nothing into an input
      // within it) still lets the box's text be selected, and a touch on it is the box's.
      s.webkitUserSelect = s.userSelect = 'text';
      s.touchAction = 'manipulation';
      var report = function() {
        var value = box.wellFormed(input.value);
        var size = lengthBytesUTF8(value) + 1;
        var bytes = _malloc(size);
        stringToUTF8(value, bytes, size);
        _respirello_text_box_changed(bytes);
        _free(bytes);
        box.wake();
      };
      input.addEventListener('input', report);
      input.addEventListener('compositionend', report);
      ['keydown', 'keypress', 'keyup'].forEach(function(type) {
        input.addEventListener(type, function(e) {
          e.stopPropagation();
          if (type !== 'keydown' || e.isComposing || e.keyCode === 229) return;
          if (e.key === 'Enter') {
            e.preventDefault();
            report();
            _respirello_text_box_key(13);  // SDLK_RETURN
            box.wake();
          } else if (e.key === 'Tab') {
            e.preventDefault();  // the focus stays in the box
          }
        });
      });
      ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'touchstart', 'touchend',
       'click'].forEach(function(type) {
        input.addEventListener(type, function(e) { e.stopPropagation(); });
      });
      input.addEventListener('blur', function() {
        if (box.hiding) return;
        // Another tab or window took the focus: the box keeps it for when the page comes back.
        if (document.visibilityState === 'hidden' || !document.hasFocus()) return;
        _respirello_text_box_blurred();
        box.wake();
      });
      var relayout = function() {
        if (input.style.display !== 'none') _respirello_text_box_relayout();
      };
      window.addEventListener('resize', relayout);
      window.addEventListener('scroll', relayout, true);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', relayout);
      document.body.appendChild(input);
      box.input = input;
      return input;
    },
  },

  respirello_text_box_available: function() {
    return typeof document !== 'undefined' && !!Module['canvas'];
  },

  respirello_text_box_canvas__deps: ['$respirelloTextBox'],
  respirello_text_box_canvas: function(placement, pixels) {
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    var r = canvas.getBoundingClientRect();
    HEAPF32[(placement >> 2) + 0] = r.left;
    HEAPF32[(placement >> 2) + 1] = r.top;
    HEAPF32[(placement >> 2) + 2] = r.width;
    HEAPF32[(placement >> 2) + 3] = r.height;
    HEAP32[(pixels >> 2) + 0] = canvas.width;
    HEAP32[(pixels >> 2) + 1] = canvas.height;
    return 1;
  },

  respirello_text_box_place__deps: ['$respirelloTextBox'],
  respirello_text_box_place: function(left, top, width, height, font_px, padding_px) {
    var s = respirelloTextBox.make().style;
    s.fontSize = font_px + 'px';
    s.paddingLeft = padding_px + 'px';
    s.left = left + 'px';
    s.top = top + 'px';
    s.width = width + 'px';
    s.height = height + 'px';
  },

  respirello_text_box_show__deps: ['$respirelloTextBox'],
  respirello_text_box_show: function(text, bold, color, background) {
    var input = respirelloTextBox.make();
    var value = UTF8ToString(text);
    if (input.value !== value) input.value = value;
    var s = input.style;
    s.fontWeight = bold ? 'bold' : 'normal';
    s.color = UTF8ToString(color);
    s.background = UTF8ToString(background);
    s.display = 'block';
    if (document.activeElement !== input) {
      input.focus({preventScroll: true});
      var end = input.value.length;
      try { input.setSelectionRange(end, end); } catch (e) {}
    }
  },

  respirello_text_box_hide__deps: ['$respirelloTextBox'],
  respirello_text_box_hide: function() {
    var box = respirelloTextBox;
    if (!box.input) return;
    box.hiding = true;
    if (document.activeElement === box.input) box.input.blur();
    box.input.style.display = 'none';
    box.hiding = false;
  },
});
