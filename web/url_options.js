// The page's URL options, as the app's command-line options: ?device=NAME (--device),
// ?open=SCREEN, ?notifications=ask|allow|deny, ?position=LAT,LON and ?no-location. An option
// that is unknown, malformed or given twice is reported and left out (the last of a repeated one is
// taken), so that what the page passes on never stops the app from starting. The device's name is
// checked against the app's table by the page (pre.js).

// search: location.search. Gives {device: NAME or null, args: [...], problems: [lines]}.
function respirelloUrlOptions(search) {
  var out = {device: null, args: [], problems: []};
  var seen = {};
  var given = {};
  var params = new URLSearchParams(search || '');
  params.forEach(function(value, key) {
    if (seen[key]) out.problems.push('the URL option ?' + key + ' is given more than once; the last is taken');
    seen[key] = true;
    given[key] = value;
  });
  function refuse(key, why) {
    out.problems.push('the URL option ?' + key + '=' + given[key] + ' is ignored: ' + why);
  }
  var number = '\\s*[-+]?(?:\\d+\\.?\\d*|\\.\\d+)\\s*';
  var checks = {
    'device': function(v) {
      if (!/^[A-Za-z0-9_.-]+$/.test(v)) return refuse('device', 'it takes the name of a device');
      out.device = v;
    },
    'open': function(v) {
      if (!/^[A-Za-z0-9_-]+$/.test(v)) return refuse('open', 'it takes the name of a screen');
      out.args.push('--open', v);
    },
    'notifications': function(v) {
      if (['ask', 'allow', 'deny'].indexOf(v) < 0) return refuse('notifications', 'it takes ask, allow or deny');
      out.args.push('--notifications', v);
    },
    'position': function(v) {
      var m = new RegExp('^(' + number + '),(' + number + ')$').exec(v);
      var lat = m ? parseFloat(m[1]) : NaN, lon = m ? parseFloat(m[2]) : NaN;
      if (!(Math.abs(lat) <= 90 && Math.abs(lon) <= 180))
        return refuse('position', 'it takes LAT,LON in degrees, e.g. 45.4642,9.19');
      if ('no-location' in given) return refuse('position', 'it and ?no-location exclude each other');
      out.args.push('--position', lat + ',' + lon);
    },
    'no-location': function(v) {
      if (v !== '') return refuse('no-location', 'it takes no value');
      out.args.push('--no-location');
    },
  };
  Object.keys(given).forEach(function(key) {
    if (checks.hasOwnProperty(key)) checks[key](given[key]);
    else out.problems.push('the URL option ?' + key + ' is unknown and ignored');
  });
  return out;
}

if (typeof module === 'object' && module.exports) {
  module.exports = {respirelloUrlOptions: respirelloUrlOptions};
}
