#!/usr/bin/python3
"""The web build's figures in headless Chromium as an iPhone 5 (320 x 568 at 2x, touch), the
site served by the pollen service on loopback (build/respirello-pollini --web-root):

- the first frame (navigation start to the first frame put on the canvas), each run in a browser
  of its own on a fresh profile (cold cache), against a bare SDL page of the same toolchain that
  draws one frame of the same size (bench/floor_page.c);
- the bytes a first visit transfers (the replies' bodies as the service sent them: compressed
  where it compresses) and a later visit in the same browser, the service worker's own requests
  included;
- scrolling the archive of 10 000 results: how long each frame drawn while the finger flicks the
  list takes (the page's animation-frame turn that puts it on the canvas), p50 and p99;
- the tab's memory after a tour of the screens a finger reaches against the desktop app's peak
  over the same script's tour (bench/tour.script, headless). What the page takes is its
  renderer's private memory (the pages no other process maps: its heaps, the wasm's memory and
  code, the files in memory, the canvas) less a blank page's renderer's: the renderer's resident
  memory is mostly the browser's code and data files, mapped by every renderer alike (a blank
  page's renderer is 110 MB resident, 10 of them private), which the system's browser holds
  whatever the page is. The browser's own count (performance.measureUserAgentSpecificMemory) needs
  a cross-origin isolated page, which this one is not, and the JS heap with the wasm's memory
  leave out the files in memory, the canvas and the compiled code; both are printed beside it,
  with the renderer's resident memory.

    bench/web_browser_bench.py [--only first-frame|visits|memory] [build-web] [build]
"""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "web"))

from app_page import STORAGE_IDLE, AppPage  # noqa: E402
from devtools import Browser, Failure  # noqa: E402
import journeys  # noqa: E402

ARGS = sys.argv[1:]
# --only first-frame|visits|memory: one group of figures (visits: the bytes and the scrolling).
ONLY = None
if "--only" in ARGS:
    at = ARGS.index("--only")
    ONLY = ARGS[at + 1] if at + 1 < len(ARGS) else ""
    del ARGS[at:at + 2]
    if ONLY not in ("first-frame", "visits", "memory"):
        sys.exit("--only takes first-frame, visits or memory")
WEB = os.path.abspath(ARGS[0] if len(ARGS) > 0 else "build-web")
BUILD = os.path.abspath(ARGS[1] if len(ARGS) > 1 else "build")
RUNS = 5
MEMORY_RUNS = 3
ARCHIVE_ROWS = 10000

# Before any script of the page: the time of the first frame put on a canvas, and how long each
# animation-frame turn that put one took.
PROBE = """
(function() {
  var put = CanvasRenderingContext2D.prototype.putImageData;
  window.__puts = 0;
  window.__frames = [];
  CanvasRenderingContext2D.prototype.putImageData = function() {
    var r = put.apply(this, arguments);
    window.__puts++;
    if (window.__firstFrameMs === undefined) window.__firstFrameMs = performance.now();
    return r;
  };
  var raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function(callback) {
    return raf(function(stamp) {
      var start = performance.now(), before = window.__puts;
      callback(stamp);
      if (window.__puts !== before) window.__frames.push(performance.now() - start);
    });
  };
})();
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def start_service():
    proc = subprocess.Popen([os.path.join(BUILD, "respirello-pollini"), "--port", "0",
                             "--web-root", os.path.join(WEB, "site")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = proc.stdout.readline().strip()
    m = re.match(r"listening on (http://127\.0\.0\.1:\d+)/?$", line)
    if not m:
        proc.kill()
        sys.exit("the pollen service did not start: " + line)
    # The access lines: one a request, its body's bytes as sent before the time taken.
    proc.access = []
    threading.Thread(target=lambda: [proc.access.append(l) for l in proc.stdout],
                     daemon=True).start()
    return proc, m.group(1) + "/"


def start_floor_site():
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=os.path.join(WEB, "floor-site")))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, len(s) * p // 100)] if s else float("nan")


def first_frame(url, app):
    """Navigation start to the first frame, in a fresh browser (cold cache)."""
    b = Browser()
    try:
        b.call("Page.enable")
        b.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        if app:
            AppPage(b, url, "iphone5")  # the phone's emulation
        else:
            b.call("Emulation.setDeviceMetricsOverride", width=320, height=568,
                   deviceScaleFactor=2, mobile=True)
        b.call("Page.navigate", url=url)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            ms = b.evaluate("window.__firstFrameMs")
            if ms is not None:
                return ms
            b.pump(0.01)
        raise Failure(f"a first frame at {url} within 30 s, found none")
    finally:
        b.close()


def visit_bytes(b, url, page, service):
    """Bytes of the replies' bodies the service sent for one visit, as sent (compressed where the
    browser accepts it), from navigating to the page to the app at rest, the service worker's own
    requests included (the service's access lines, written within a second of each request)."""
    first = len(service.access)
    b.call("Page.navigate", url=url)
    page.wait_ready()
    b.pump(2.5)
    lines = service.access[first:]
    sizes = [int(m.group(1)) for m in
             (re.search(r" (?:\d{3}) (\d+) [0-9.]+ms$", l.strip()) for l in lines) if m]
    return sum(sizes), len(sizes)


def big_archive():
    """The seed database with the notice accepted and ARCHIVE_ROWS results in the archive."""
    folder = tempfile.mkdtemp(prefix="respirello-bench-")
    path = os.path.join(folder, "memo2.sqlite")
    shutil.copyfile(os.path.join(WEB, "memo2.sqlite"), path)
    db = sqlite3.connect(path)
    db.execute("UPDATE archivio2 SET zona = 'letto' WHERE Id = 1")
    zones = [" Risultato: ZONA VERDE", " Risultato: ZONA GIALLA", " Risultato: ZONA ROSSA"]
    db.executemany("INSERT INTO archivio (data, zona) VALUES (?, ?)",
                   [("%02d %02d 2026" % (1 + i % 28, 1 + i // 28 % 12), zones[i % 3])
                    for i in range(ARCHIVE_ROWS)])
    db.commit()
    db.close()
    with open(path, "rb") as f:
        data = f.read()
    shutil.rmtree(folder)
    return data


# Puts a file into the data folder's IndexedDB store (Emscripten's IDBFS: one store FILE_DATA
# keyed by path, each file's record its time, mode and bytes), read in at the next start.
STORE_FILE = """
new Promise(function(resolve, reject) {
  var bytes = Uint8Array.from(atob(%s), function(c) { return c.charCodeAt(0); });
  var open = indexedDB.open('/data');
  open.onerror = function() { reject(open.error); };
  open.onsuccess = function() {
    var t = open.result.transaction(['FILE_DATA'], 'readwrite');
    t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33188, contents: bytes}, %s);
    t.oncomplete = function() { open.result.close(); resolve(bytes.length); };
    t.onerror = function() { reject(t.error); };
  };
})
"""


class Steps:
    def step(self, name):
        self.current = name

    def shot(self, name):
        pass


def archive_scroll(b, url):
    b.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
    page = AppPage(b, url, "iphone5")
    page.open(fresh=True)
    journeys.accept_privacy(Steps(), page)
    page.wait_for(STORAGE_IDLE, "the data folder synced")
    data = base64.b64encode(big_archive()).decode()
    b.evaluate(STORE_FILE % (json.dumps(data), json.dumps("/data/Documents/memo2.sqlite")),
               timeout=60)
    b.call("Page.reload")
    b.pump(0.3)
    page.wait_ready()
    journeys.open_archive(Steps(), page)
    b.evaluate("window.__frames = []")
    width, height = page.viewport()
    for _ in range(12):
        page.drag_at(width / 2, height * 0.75, 0, -height * 0.5, steps=6, rest=0.0)
    b.pump(1.0)
    frames = b.evaluate("window.__frames")
    # Where the flicks left the list: the dates of the rows on screen.
    dates = [n["text"] for n in page.walk(page.dump())
             if n.get("id") == "data" and n.get("visible")]
    return frames, dates


def renderers(browser_pid):
    """The browser's renderers for web pages: the browser's own pages (--top-chrome-webui) and
    extensions are left out; after a visit the one holding most is the page's, the others are
    blank pages kept for reuse."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read()  # a renderer writes its arguments as one line
            with open(f"/proc/{pid}/status") as f:
                status = f.read()
        except OSError:
            continue
        if b"--type=renderer" not in cmd or b"--top-chrome-webui" in cmd or \
                b"--extension-process" in cmd:
            continue
        ppid = int(re.search(r"PPid:\s+(\d+)", status).group(1))
        if is_descendant(ppid, browser_pid):
            found.append(int(pid))
    return found


def process_memory_kb(pid):
    """A process's resident memory (KB) and its private part: the pages only it maps (its heaps,
    the wasm's memory and code, the canvases), without the browser's code and data files that
    every renderer maps and shares."""
    figures = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                m = re.match(r"(\w+):\s+(\d+) kB", line)
                if m:
                    figures[m.group(1)] = int(m.group(2))
    except OSError:
        return {"rss": 0, "private": 0}
    return {"rss": figures.get("Rss", 0),
            "private": figures.get("Private_Clean", 0) + figures.get("Private_Dirty", 0) +
            figures.get("Swap", 0)}


def largest_renderer_kb(browser_pid):
    """The memory of the renderer holding most privately (the page's after a visit)."""
    sizes = [process_memory_kb(pid) for pid in renderers(browser_pid)]
    return max(sizes, key=lambda s: s["private"], default={"rss": 0, "private": 0})


def is_descendant(pid, ancestor):
    while pid > 1:
        if pid == ancestor:
            return True
        try:
            with open(f"/proc/{pid}/status") as f:
                pid = int(re.search(r"PPid:\s+(\d+)", f.read()).group(1))
        except OSError:
            return False
    return pid == ancestor


# The bytes the page's in-memory files hold (the file system's file contents, outside the wasm's
# memory), and of the buffers those contents are views of (a file written as a view of a fetched
# pack keeps the whole pack).
MEMORY_FILES = """
(function() {
  var bytes = 0, buffers = new Set();
  (function walk(path) {
    FS.readdir(path).forEach(function(name) {
      if (name === '.' || name === '..') return;
      var full = (path === '/' ? '' : path) + '/' + name, node;
      try { node = FS.lookupPath(full, {follow: false}).node; } catch (e) { return; }
      if (FS.isDir(node.mode)) {
        if (full !== '/dev' && full !== '/proc') walk(full);
      } else if (node.contents && node.contents.buffer) {
        bytes += node.usedBytes || 0;
        buffers.add(node.contents.buffer);
      }
    });
  })('/');
  var held = 0;
  buffers.forEach(function(b) { held += b.byteLength; });
  return {bytes: bytes, held: held};
})()
"""


def tab_tour(b, url):
    """A tour of the screens a finger reaches, then the tab's memory."""
    page = AppPage(b, url, "iphone5")
    b.call("Page.navigate", url="about:blank")
    b.pump(1.0)
    blank = largest_renderer_kb(b.process.pid)
    page.open(fresh=True)
    steps = Steps()
    journeys.accept_privacy(steps, page)
    page.tap('text="Autovaluta"')
    for _ in range(4):
        page.tap("dom_1B")
        page.tap("avanti")
    page.tap('image="assets/SI.png"')
    page.tap("dom_1B")
    page.tap("avanti")
    page.wait_visible("zona")
    page.tap('text="Rischio futuro"')
    page.tap('text="Info page"')
    journeys.open_archive(steps, page)
    page.tap("indietro")
    page.tap("add_ora")
    page.tap('image="assets/arrow.png"')
    page.wait_visible("defaultField")
    page.tap("indietro")
    page.tap('image="assets/giu.png"')
    page.tap('text="Info page"')
    b.call("HeapProfiler.collectGarbage")
    b.pump(0.5)
    b.call("Performance.enable")
    metrics = {m["name"]: m["value"] for m in b.call("Performance.getMetrics")["metrics"]}
    wasm = b.evaluate("typeof wasmMemory === 'object' ? wasmMemory.buffer.byteLength : null")
    files = b.evaluate(MEMORY_FILES)
    return {"blank": blank, "tab": largest_renderer_kb(b.process.pid),
            "heap": metrics.get("JSHeapUsedSize", 0), "wasm": wasm or 0, "files": files}


def desktop_peak_kb(service_url):
    """The desktop app's peak resident memory over one tour (bench/tour.script), headless."""
    data = tempfile.mkdtemp(prefix="respirello-bench-")
    try:
        docs = os.path.join(data, "Documents")
        os.makedirs(docs)
        shutil.copyfile(os.path.join(BUILD, "memo2.sqlite"), os.path.join(docs, "memo2.sqlite"))
        db = sqlite3.connect(os.path.join(docs, "memo2.sqlite"))
        db.execute("UPDATE archivio2 SET zona = 'letto' WHERE Id = 1")
        db.commit()
        db.close()
        with open(os.path.join(BUILD, "settings.json")) as f:
            settings = json.load(f)
        settings["url_servizio_pollini"] = service_url.rstrip("/")
        with open(os.path.join(data, "settings.json"), "w") as f:
            json.dump(settings, f)
        script = os.path.join(data, "tour.script")
        with open(os.path.join(HERE, "tour.script")) as f:
            tour = f.read()
        with open(script, "w") as f:
            f.write("expect-screen info\n" + tour + "quit\n")
        run = subprocess.run([os.path.join(BUILD, "respirello"), "--headless", "--device",
                              "iphone5", "--data-dir", data, "--settings",
                              os.path.join(data, "settings.json"), "--script", script, "--stats"],
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            sys.exit("the desktop tour failed: " + run.stderr[-2000:])
        return int(re.search(r"peak-rss-kb=(\d+)", run.stderr).group(1))
    finally:
        shutil.rmtree(data, ignore_errors=True)


def memory_figures(url):
    """The page's own memory after a tour, the median of MEMORY_RUNS tours, each in a browser of
    its own (from one run to the next it varies by several megabytes: the collector's timing, the
    code the browser compiles)."""
    runs = []
    for _ in range(MEMORY_RUNS):
        b = Browser()
        try:
            m = tab_tour(b, url)
        finally:
            b.close()
        m["added"] = m["tab"]["private"] - m["blank"]["private"]
        runs.append(m)
    runs.sort(key=lambda m: m["added"])
    m = runs[len(runs) // 2]
    peak = desktop_peak_kb(url)
    tab, blank = m["tab"], m["blank"]
    mb = 1024
    print(f"  memory after a tour of the screens a finger reaches (median of {MEMORY_RUNS})")
    print(f"    the page's own           {m['added'] / mb:7.1f} MB  (its renderer's private memory "
          f"less a blank page's renderer's; {runs[0]['added'] / mb:.1f} to "
          f"{runs[-1]['added'] / mb:.1f} MB)")
    print(f"    desktop app's peak       {peak / mb:7.1f} MB  (its RSS, bench/tour.script, "
          f"headless)")
    print(f"    ratio                    {m['added'] / peak:7.2f} x  (goal <= 2)")
    print(f"    the renderer: RSS {tab['rss'] / mb:.1f} MB, private {tab['private'] / mb:.1f} MB; "
          f"a blank page's RSS {blank['rss'] / mb:.1f} MB, private {blank['private'] / mb:.1f} MB")
    print(f"    inside it: wasm memory {m['wasm'] / 1048576:.1f} MB, JS heap "
          f"{m['heap'] / 1048576:.1f} MB, in-memory files {m['files']['bytes'] / 1048576:.1f} MB "
          f"(their buffers {m['files']['held'] / 1048576:.1f} MB)")


def main():
    service, url = start_service()
    floor_server, floor_url = start_floor_site()
    try:
        print("web build in headless Chromium, iPhone 5 (320x568 at 2x), loopback")
        if ONLY in (None, "first-frame"):
            app_ms = [first_frame(url, True) for _ in range(RUNS)]
            floor_ms = [first_frame(floor_url, False) for _ in range(RUNS)]
            app, floor = statistics.median(app_ms), statistics.median(floor_ms)
            print(f"  first frame, cold cache (median of {RUNS}, navigation start to the canvas)")
            print(f"    app    {app:7.1f} ms   (goal <= 1500 ms)")
            print(f"    floor  {floor:7.1f} ms   (bare SDL page, one 640x1136 frame)")
            print(f"    ratio  {app / floor:7.2f} x  (goal <= 3)")

        if ONLY in (None, "visits"):
            b = Browser()
            try:
                page = AppPage(b, url, "iphone5")
                b.call("Page.navigate", url="about:blank")
                b.call("Storage.clearDataForOrigin", origin=url.rstrip("/"), storageTypes="all")
                first, first_count = visit_bytes(b, url, page, service)
                later, later_count = visit_bytes(b, url, page, service)
                print("  bytes the service sent (the replies' bodies, compressed where accepted)")
                print(f"    first visit  {first / 1e6:8.2f} MB in {first_count} requests "
                      f"(goal <= 8 MB)")
                print(f"    later visit  {later / 1e3:8.1f} KB in {later_count} requests")

                frames, dates = archive_scroll(b, url)
                print(f"  the archive of {ARCHIVE_ROWS} results flicked up 12 times: "
                      f"{len(frames)} frames drawn, the rows then shown dated {dates[:1]} to "
                      f"{dates[-1:]}")
                print(f"    frame p50 {percentile(frames, 50):6.2f} ms, "
                      f"p99 {percentile(frames, 99):6.2f} ms   (goal p99 <= 16 ms)")
            finally:
                b.close()

        if ONLY in (None, "memory"):
            memory_figures(url)
    finally:
        floor_server.shutdown()
        service.terminate()
        service.wait()


if __name__ == "__main__":
    main()
