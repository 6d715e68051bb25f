#!/usr/bin/python3
"""Where the web build's first frame goes: the page's start in headless Chromium as an iPhone 5
(320 x 568 at 2x, touch), each run in a browser of its own on a fresh profile (cold cache), the
site served by the pollen service on loopback (build/respirello-pollini --web-root). For each
run, the moments (ms from navigation start) each file was asked for and fully came, the wasm's
compile and instantiation began and ended, IndexedDB's data folder was opened, the runtime came
up (the glue's preRun, its runtime initialised, postRun, where the page picks the device and
fetches its packs) and the first frame was put on the canvas; then the median of each moment
over the runs.

    bench/web_start_phases.py [build-web] [build] [runs]
"""

import json
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "web"))

from app_page import AppPage  # noqa: E402
from devtools import Browser, Failure  # noqa: E402
import web_browser_bench as bench  # noqa: E402

RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 5

# Before any script of the page: a stamp for each moment, taken by wrapping what the page and
# the glue call (WebAssembly's compile and instantiate, indexedDB.open, the canvas's
# putImageData) and by hooks put into the Module the page defines.
PROBE = r"""
(function() {
  var stamps = window.__stamps = [];
  var stamp = function(what) { stamps.push([what, performance.now()]); };
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function() {
    var r = put.apply(this, arguments);
    if (window.__firstFrameMs === undefined) {
      window.__firstFrameMs = performance.now();
      stamp('first frame');
    }
    return r;
  };
  ['compileStreaming', 'instantiateStreaming', 'compile', 'instantiate'].forEach(function(k) {
    var f = WebAssembly[k];
    if (!f) return;
    WebAssembly[k] = function() {
      stamp('wasm ' + k + ' begins');
      var p = f.apply(this, arguments);
      p.then(function() { stamp('wasm ' + k + ' ends'); }, function() {});
      return p;
    };
  });
  var open = indexedDB.open.bind(indexedDB);
  indexedDB.open = function() {
    stamp('IndexedDB asked');
    var r = open.apply(null, arguments);
    r.addEventListener('success', function() { stamp('IndexedDB open'); });
    return r;
  };
  var module;
  Object.defineProperty(window, 'Module', {configurable: true, get: function() { return module; },
    set: function(m) {
      module = m;
      if (!m || m.__stamped) return;
      m.__stamped = true;
      m.preRun = [function() { stamp('preRun'); }].concat(m.preRun || []);
      m.postRun = [function() { stamp('postRun'); }].concat(m.postRun || []);
      m.onRuntimeInitialized = function() { stamp('runtime initialised'); };
    }});
})();
"""

RESOURCES = """JSON.stringify(performance.getEntriesByType('resource').map(function(e) {
  return [e.name.replace(/^.*\\//, ''), e.fetchStart, e.responseEnd];
}))"""


def one_run(url):
    b = Browser()
    try:
        b.call("Page.enable")
        b.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        AppPage(b, url, "iphone5")
        b.call("Page.navigate", url=url)
        deadline = time.monotonic() + 30
        while b.evaluate("window.__firstFrameMs") is None:
            if time.monotonic() > deadline:
                raise Failure(f"a first frame at {url} within 30 s, found none")
            b.pump(0.01)
        b.pump(0.2)
        moments = {what: ms for what, ms in b.evaluate("window.__stamps")}

        for name, asked, came in json.loads(b.evaluate(RESOURCES)):
            if name.startswith("icon") or name == "manifest.webmanifest":
                continue
            moments.setdefault(name + " asked", asked)
            moments.setdefault(name + " came", came)
        return moments
    finally:
        b.close()


def main():
    service, url = bench.start_service()
    try:
        runs = [one_run(url) for _ in range(RUNS)]
    finally:
        service.terminate()
        service.wait()
    names = sorted({n for r in runs for n in r}, key=lambda n: statistics.median(
        [r[n] for r in runs if n in r]))
    print(f"the page's start, cold cache, iPhone 5 (ms from navigation start, median of {RUNS})")
    for n in names:
        values = [r[n] for r in runs if n in r]
        print(f"  {statistics.median(values):7.1f}  {n}")


if __name__ == "__main__":
    main()
