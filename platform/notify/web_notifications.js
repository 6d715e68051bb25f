// The page's side of the system notifications (platform/notify/web_notifications.cpp). The
// permission's codes: 0 no Notification in this browser, 1 not asked, 2 granted, 3 denied. The
// browser's prompt is asked at the page's first touch, click or key (browsers show it only from
// one), said on the console as "respirello: notifications asked" and "respirello: notifications
// granted|denied|default".
mergeInto(LibraryManager.library, {
  respirello_notify_available: function() {
    return typeof window !== 'undefined';
  },
  respirello_notify_permission: function() {
    if (typeof Notification === 'undefined') return 0;
    return {'default': 1, 'granted': 2, 'denied': 3}[Notification.permission] || 0;
  },
  respirello_notify_ask: function() {
    var code = function(p) { return {'default': 1, 'granted': 2, 'denied': 3}[p] || 0; };
    var done = function(p) {
      console.log('respirello: notifications ' + p);
      _respirello_notify_answered(code(p));
      if (Module['respirelloWake']) Module['respirelloWake']();
    };
    if (typeof Notification === 'undefined') {
      setTimeout(function() { _respirello_notify_answered(0); }, 0);
      return;
    }
    var events = ['pointerup', 'touchend', 'click', 'keydown'];
    var asked = false;
    var ask = function() {
      if (asked) return;
      asked = true;
      events.forEach(function(type) { document.removeEventListener(type, ask, true); });
      console.log('respirello: notifications asked');
      var answered = false;
      var once = function(p) {
        if (answered) return;
        answered = true;
        done(p);
      };
      // Older browsers answer through the callback alone, newer ones through the promise too.
      var promise = Notification.requestPermission(once);
      if (promise && promise.then) promise.then(once, function() { once(Notification.permission); });
    };
    events.forEach(function(type) { document.addEventListener(type, ask, true); });
  },
  respirello_notify_show: function(title, body) {
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return 0;
    var t = UTF8ToString(title), b = UTF8ToString(body);
    try {
      new Notification(t, {body: b});
    } catch (e) {
      // A phone's browser shows notifications only through the service worker.
      if (!navigator.serviceWorker) return 0;
      navigator.serviceWorker.getRegistration().then(function(r) {
        if (r) r.showNotification(t, {body: b});
      });
    }
    return 1;
  },
  respirello_notify_badge: function(badge) {
    if (typeof navigator === 'undefined') return;
    var done = function() {};
    if (badge > 0 && navigator.setAppBadge) navigator.setAppBadge(badge).then(done, done);
    else if (badge <= 0 && navigator.clearAppBadge) navigator.clearAppBadge().then(done, done);
    console.log('respirello: badge ' + (badge > 0 ? badge : 'none') +
                (navigator.setAppBadge ? '' : ' (no app badge in this browser)'));
  },
});
