// The page's side of the web build's sounds (platform/audio/web_audio.cpp): SDL's audio context
// (Module.SDL2.audioContext, which SDL's audio takes when it opens) is made, or resumed, at the
// page's first pointer release, touch end, click or key, the events a browser lets start sound (a
// touch's start is not one of them); said on the console as "(browser: sound on)". Making it
// then rather than as the app starts keeps the browser's audio out of the first frame.
mergeInto(LibraryManager.library, {
  respirello_audio_unlock_init: function() {
    if (typeof document === 'undefined') return;
    var events = ['pointerup', 'touchend', 'click', 'keydown'];
    var on = false;
    var unlock = function() {
      var sdl = Module['SDL2'] = Module['SDL2'] || {};
      if (!sdl.audioContext) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) {
          stop();
          return;
        }
        sdl.audioContext = new Context();
      }
      var ctx = sdl.audioContext;
      var running = function() {
        if (ctx.state === 'running' && !on) {
          on = true;
          console.log('(browser: sound on)');
          stop();
        }
      };
      if (ctx.state === 'running') running();
      else ctx.resume().then(running, function() {});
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
