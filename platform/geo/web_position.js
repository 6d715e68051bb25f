// The page's side of the web locator (platform/geo/web_position.cpp): one getCurrentPosition a
// request, answered through _respirello_geo_answer (0 and the position, or the error's code: 1
// refused, 2 unavailable, 3 timed out, 4 no geolocation), then the app's loop is woken. Each
// answer is said on the browser's console as "respirello: position ...".
mergeInto(LibraryManager.library, {
    respirello_geo_available:
        function() { return typeof window !== 'undefined' && typeof navigator !== 'undefined'; },
    respirello_geo_locate: function(request, timeout_ms) {
        var answer = function(code, lat, lon) {
            console.log('respirello: position ' + (code === 0 ? lat + ',' + lon : [
                            '', 'refused', 'unavailable', 'timed out', 'not supported'
                        ][code]));
            _respirello_geo_answer(request, code, lat, lon);
            if (Module['respirelloWake']) Module['respirelloWake']();
        };
        if (!navigator.geolocation) {
            setTimeout(function() { answer(4, 0, 0); }, 0);
            return;
        }
        navigator.geolocation.getCurrentPosition(
            function(p) { answer(0, p.coords.latitude, p.coords.longitude); },
            function(e) { answer(e.code >= 1 && e.code <= 3 ? e.code : 2, 0, 0); },
            {enableHighAccuracy: false, timeout: timeout_ms, maximumAge: 60000});
    },
});
