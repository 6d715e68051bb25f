// The page's side of the web build's sounds (platform/audio/web_audio.cpp): SDL's audio context
// (Module.SDL2.audioContext) is resumed at the page's first pointer release, touch end, click or
// key, the events a browser lets start sound (a touch's start is not one of them); said on the
// console as "respirello: sound on".
mergeInto(LibraryManager.library, {
  respirello_audio_unlock_init: function() {
    if (typeof document === 'undefined') return;
    var events = ['pointerup', 'touchend', 'click', 'keydown'];
    var on = false;
    var unlock = function() {
      var sdl = Module['SDL2'];
      var ctx = sdl && sdl.audioContext;
      if (!ctx || ctx.state === 'running') {
        if (ctx) stop();
        return;
      }
      ctx.resume().then(function() {
        if (ctx.state === 'running' && !on) {
          on = true;
          console.log('respirello: sound on');
          stop();
        }
      }, function() {});
    };
    var stop = function() {
      events.forEach(function(type) { document.removeEventListener(type, unlock, true); });
    };
    events.forEach(function(type) { document.addEventListener(type, unlock, true); });
  },
  respirello_audio_running: function() {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext && sdl.audioContext.state === 'running' ? 1 : 0;
  },
});
