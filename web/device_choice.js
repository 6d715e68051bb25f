// Which device the page pretends to be, and where its canvas goes. A phone or a tablet (told by
// the user agent, or a touch screen too small for a desktop) is a device of the viewport's own
// pixels, in portrait, with the model that makes the app's device rules treat it as that kind of
// device: the canvas fills the viewport. Any other browser is a desktop, shown the iPhone 5 in a
// frame at the middle of the page, as the desktop simulator shows a device in its window.
// Which display rules a model and its pixels get stays the app's own (its device table): the
// page only names the model and counts the pixels.

// env: userAgent, maxTouchPoints, and the viewport's width and height (CSS pixels) and
// devicePixelRatio (dpr). Gives {fill: true, model, pixels: [w, h]} for a phone or a tablet,
// {fill: false, device: 'iphone5'} for a desktop.
function respirelloDeviceChoice(env) {
  var ua = env.userAgent || '';
  var touches = env.maxTouchPoints || 0;
  var shorter = Math.min(env.width, env.height), longer = Math.max(env.width, env.height);
  var model = null;
  // An iPad asks for the desktop site and says it is a Mac, but a Mac has no touch screen.
  if (/iPad/.test(ua) || (/Macintosh/.test(ua) && touches > 1)) model = 'iPad';
  else if (/iPhone|iPod/.test(ua)) model = 'iPhone';
  else if (/Android/.test(ua)) model = /Mobile/.test(ua) ? 'Android Phone' : 'Android Tablet';
  else if (touches > 0 && shorter > 0 && shorter < 600) model = 'Phone';
  if (!model || !(shorter > 0)) return {fill: false, device: 'iphone5'};
  var dpr = env.dpr > 0 ? env.dpr : 1;
  return {fill: true, model: model, pixels: [Math.round(shorter * dpr), Math.round(longer * dpr)]};
}

// Where the canvas goes in a viewport {width, height, dpr} for a device of pixels [w, h]: its CSS
// box (left, top, width, height) and its pixels (backingWidth, backingHeight). Filling, the box is
// the viewport and has a pixel for each of the screen's; the app's picture is fitted into it with
// bars where the shapes differ (a rotated phone). In a frame, the device's screen is fitted into
// 90 % of the viewport, never larger than one device pixel a screen pixel, with the device's own
// pixels, which the browser scales to the box.
function respirelloCanvasLayout(fill, pixels, viewport) {
  var dpr = viewport.dpr > 0 ? viewport.dpr : 1;
  var vw = Math.max(1, viewport.width), vh = Math.max(1, viewport.height);
  if (fill) {
    return {left: 0, top: 0, width: vw, height: vh,
            backingWidth: Math.max(1, Math.round(vw * dpr)),
            backingHeight: Math.max(1, Math.round(vh * dpr))};
  }
  var fit = Math.min(1, 0.9 * vw * dpr / pixels[0], 0.9 * vh * dpr / pixels[1]);
  var w = pixels[0] * fit / dpr, h = pixels[1] * fit / dpr;
  return {left: (vw - w) / 2, top: (vh - h) / 2, width: w, height: h,
          backingWidth: pixels[0], backingHeight: pixels[1]};
}

if (typeof module === 'object' && module.exports) {
  module.exports = {respirelloDeviceChoice: respirelloDeviceChoice,
                    respirelloCanvasLayout: respirelloCanvasLayout};
}
