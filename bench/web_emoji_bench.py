#!/usr/bin/python3
"""The emoji face fetched while the page goes on, in headless Chromium as an iPhone 5 on the
therapy label: an alarm clock typed, then Return, and the face's reply sent at once (loopback) or
held back as a slow network would (a phone's download of the 11 MB face). For each: the longest
gap between the ticks of a page timer of 5 ms from the key to the clock drawn in colour (the page
frozen that long), and the time from the key until the colour is on the canvas. Median of 3.

    bench/web_emoji_bench.py [build-web/site] [--held-ms N]  (default 2000)
"""

import functools
import http.server
import os
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "page"))

import page_smoke  # noqa: E402
from page_smoke import IPHONE, LABEL_LINES, Page, Quiet  # noqa: E402

RUNS = 3


def one_run(base, held_ms):
    Quiet.face_asked.clear()
    Quiet.face_held = threading.Event() if held_ms > 0 else None
    if held_ms > 0:
        held = Quiet.face_held

        def release():
            if Quiet.face_asked.wait(60):
                time.sleep(held_ms / 1000)
            held.set()

        threading.Thread(target=release, daemon=True).start()
    page = Page(base + '?open=etichetta&notifications=allow', 320, 568, 2, True, IPHONE, True)
    try:
        page.evaluate('window.gap = 0; window.last = performance.now(); setInterval(function() {'
                      'var n = performance.now(); gap = Math.max(gap, n - last); last = n; }, 5);')
        page.pump(0.5)
        page.evaluate('window.gap = 0')
        start = time.time()
        page.call('Input.dispatchKeyEvent', type='keyDown', text='\u23f0',
                  unmodifiedText='\u23f0')
        page.call('Input.dispatchKeyEvent', type='keyUp')
        enter = dict(key='Enter', code='Enter', windowsVirtualKeyCode=13)
        page.call('Input.dispatchKeyEvent', type='keyDown', text='\r', **enter)
        page.call('Input.dispatchKeyEvent', type='keyUp', **enter)
        while page.red_pixels(LABEL_LINES) <= 50:
            if time.time() - start > 60:
                raise RuntimeError('the clock never showed in colour')
            page.pump(0.02)
        coloured_ms = (time.time() - start) * 1000
        return page.evaluate('gap'), coloured_ms
    finally:
        if Quiet.face_held is not None:
            Quiet.face_held.set()
        Quiet.face_held = None
        page.close()


def main():
    args = sys.argv[1:]
    held_ms = 2000
    if '--held-ms' in args:
        i = args.index('--held-ms')
        held_ms = int(args[i + 1])
        del args[i:i + 2]
    site = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(HERE), 'build-web',
                                                             'site'))
    page_smoke.SITE = site
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                             functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d/' % server.server_address[1]
    try:
        for label, held in (('at once', 0), ('held %d ms' % held_ms, held_ms)):
            runs = [one_run(base, held) for _ in range(RUNS)]
            gap = statistics.median(r[0] for r in runs)
            coloured = statistics.median(r[1] for r in runs)
            print('emoji face %-12s longest page stall %6.0f ms   key to colour %6.0f ms' %
                  (label + ':', gap, coloured))
    finally:
        server.shutdown()


if __name__ == '__main__':
    main()
