// The page's choices before the app starts: the device a browser is taken for, where the canvas
// goes, and the URL options as the app's arguments (web/device_choice.js, web/url_options.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const web = path.join(__dirname, '..', '..', 'web');
const {respirelloDeviceChoice, respirelloCanvasLayout} = require(path.join(web, 'device_choice.js'));
const {respirelloUrlOptions} = require(path.join(web, 'url_options.js'));

const UA = {
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 16_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148',
  ipad: 'Mozilla/5.0 (iPad; CPU OS 12_2 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148',
  ipadAsMac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/16.0 Safari/605.1.15',
  androidPhone: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 Chrome/120.0 Mobile Safari/537.36',
  androidTablet: 'Mozilla/5.0 (Linux; Android 13; SM-X700) AppleWebKit/537.36 Chrome/120.0 Safari/537.36',
  desktop: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 HeadlessChrome/120.0 Safari/537.36',
};

test('a phone or a tablet is a device of the viewport\'s pixels, in portrait', () => {
  const cases = [
    // what, environment, expected
    ['iPhone 5', {userAgent: UA.iphone, maxTouchPoints: 5, width: 320, height: 568, dpr: 2},
     {fill: true, model: 'iPhone', pixels: [640, 1136]}],
    ['iPhone 5 held sideways', {userAgent: UA.iphone, maxTouchPoints: 5, width: 568, height: 320, dpr: 2},
     {fill: true, model: 'iPhone', pixels: [640, 1136]}],
    ['iPad', {userAgent: UA.ipad, maxTouchPoints: 5, width: 768, height: 1024, dpr: 2},
     {fill: true, model: 'iPad', pixels: [1536, 2048]}],
    ['an iPad asking for the desktop site', {userAgent: UA.ipadAsMac, maxTouchPoints: 5, width: 820, height: 1180, dpr: 2},
     {fill: true, model: 'iPad', pixels: [1640, 2360]}],
    ['Android phone, fractional ratio', {userAgent: UA.androidPhone, maxTouchPoints: 5, width: 412, height: 915, dpr: 2.625},
     {fill: true, model: 'Android Phone', pixels: [1082, 2402]}],
    ['Android tablet', {userAgent: UA.androidTablet, maxTouchPoints: 10, width: 800, height: 1280, dpr: 1.5},
     {fill: true, model: 'Android Tablet', pixels: [1200, 1920]}],
    ['a small touch screen of another system', {userAgent: UA.desktop, maxTouchPoints: 1, width: 360, height: 640, dpr: 3},
     {fill: true, model: 'Phone', pixels: [1080, 1920]}],
  ];
  for (const [what, env, expected] of cases)
    assert.deepStrictEqual(respirelloDeviceChoice(env), expected, what);
});

test('a desktop browser is the iPhone 5 in a frame', () => {
  const cases = [
    ['no touch', {userAgent: UA.desktop, maxTouchPoints: 0, width: 1280, height: 800, dpr: 1}],
    ['a Mac', {userAgent: UA.ipadAsMac, maxTouchPoints: 0, width: 1440, height: 900, dpr: 2}],
    ['a wide touch screen', {userAgent: UA.desktop, maxTouchPoints: 10, width: 1920, height: 1080, dpr: 1}],
    ['a phone\'s user agent with an empty viewport', {userAgent: UA.iphone, maxTouchPoints: 5, width: 0, height: 0, dpr: 2}],
  ];
  for (const [what, env] of cases)
    assert.deepStrictEqual(respirelloDeviceChoice(env), {fill: false, device: 'iphone5'}, what);
});

test('the canvas fills the viewport on a phone and is a frame on a desktop', () => {
  // Filling: the viewport, one canvas pixel a screen pixel.
  assert.deepStrictEqual(respirelloCanvasLayout(true, [640, 1136], {width: 320, height: 568, dpr: 2}),
                         {left: 0, top: 0, width: 320, height: 568, backingWidth: 640, backingHeight: 1136});
  assert.deepStrictEqual(respirelloCanvasLayout(true, [640, 1136], {width: 568, height: 320, dpr: 2}),
                         {left: 0, top: 0, width: 568, height: 320, backingWidth: 1136, backingHeight: 640});
  // A frame: 90 % of the viewport's height at most, centred, the device's own pixels.
  const frame = respirelloCanvasLayout(false, [640, 1136], {width: 1280, height: 800, dpr: 1});
  assert.strictEqual(frame.height, 720);
  assert.ok(Math.abs(frame.width - 640 * 720 / 1136) < 1e-9);
  assert.ok(Math.abs(frame.left - (1280 - frame.width) / 2) < 1e-9);
  assert.strictEqual(frame.top, 40);
  assert.deepStrictEqual([frame.backingWidth, frame.backingHeight], [640, 1136]);
  // Never larger than one device pixel a screen pixel: on a 2× screen the phone's own size.
  assert.deepStrictEqual(respirelloCanvasLayout(false, [640, 1136], {width: 1440, height: 1400, dpr: 2}),
                         {left: 560, top: 416, width: 320, height: 568, backingWidth: 640, backingHeight: 1136});
  // A narrow window: the width decides.
  const narrow = respirelloCanvasLayout(false, [640, 1136], {width: 300, height: 1000, dpr: 1});
  assert.ok(Math.abs(narrow.width - 270) < 1e-9);
});

test('the URL options become the app\'s arguments', () => {
  const cases = [
    ['', {device: null, args: []}],
    ['?device=ipad', {device: 'ipad', args: []}],
    ['?open=archivio', {device: null, args: ['--open', 'archivio']}],
    ['?notifications=deny', {device: null, args: ['--notifications', 'deny']}],
    ['?position=45.4642,9.19', {device: null, args: ['--position', '45.4642,9.19']}],
    ['?position=-33.9%2C%20151.2', {device: null, args: ['--position', '-33.9,151.2']}],
    ['?no-location', {device: null, args: ['--no-location']}],
    ['?device=nexus-5&open=zona&notifications=allow&no-location',
     {device: 'nexus-5', args: ['--open', 'zona', '--notifications', 'allow', '--no-location']}],
  ];
  for (const [search, expected] of cases) {
    const got = respirelloUrlOptions(search);
    assert.deepStrictEqual({device: got.device, args: got.args}, expected, search);
    assert.deepStrictEqual(got.problems, [], search);
  }
});

test('an unknown, malformed or repeated URL option is reported and left out', () => {
  const cases = [
    // search, the arguments that remain, a word of each problem line
    ['?colour=red', [], ['?colour is unknown']],
    ['?notifications=maybe', [], ['ask, allow or deny']],
    ['?notifications', [], ['ask, allow or deny']],
    ['?position=45.4', [], ['LAT,LON']],
    ['?position=91,9', [], ['LAT,LON']],
    ['?position=45,181', [], ['LAT,LON']],
    ['?position=NaN,9', [], ['LAT,LON']],
    ['?position=45.4,9.1&no-location', ['--no-location'], ['exclude each other']],
    ['?no-location=yes', [], ['takes no value']],
    ['?open=../x', [], ['name of a screen']],
    ['?open=', [], ['name of a screen']],
    ['?device=%3Cscript%3E', [], ['name of a device']],
    ['?open=zona&open=archivio', ['--open', 'archivio'], ['more than once']],
  ];
  for (const [search, args, problems] of cases) {
    const got = respirelloUrlOptions(search);
    assert.deepStrictEqual(got.args, args, search);
    assert.strictEqual(got.device, null, search);
    assert.strictEqual(got.problems.length, problems.length, search + ': ' + got.problems.join('; '));
    problems.forEach((word, i) => assert.ok(got.problems[i].includes(word), search + ': ' + got.problems[i]));
  }
});
