#!/usr/bin/python3
"""Prints the web build's figures (build-web/, scripts/web.sh): the size of the wasm, of its JS
glue and of the packed resources the site loads, and the Node run's start to the first frame of
the home screen (wall time from starting Node to the run's end, for a script that quits once the
first frame is drawn; privacy notice already accepted, iPhone 5, headless) next to the same for a
bare SDL program of the same toolchain that presents one frame of the same size (bench/floor.c).
Also the app's own count from its start inside the wasm to its first frame."""
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
HERE = os.path.dirname(os.path.abspath(__file__))
NODE = shutil.which("node") or "node"
RUNS = 15


def size(path):
    return os.path.getsize(os.path.join(BUILD, path))


def kib(n):
    return "%8.1f KiB" % (n / 1024)


def wall(cmd, **kw):
    started = time.monotonic()
    run = subprocess.run(cmd, capture_output=True, text=True, **kw)
    took = (time.monotonic() - started) * 1000
    if run.returncode != 0:
        sys.exit("web bench: %s failed (%d): %s" % (" ".join(cmd), run.returncode, run.stderr))
    return took, run


def accepted_device(folder):
    documents = os.path.join(folder, "Documents")
    os.makedirs(documents)
    path = os.path.join(documents, "memo2.sqlite")
    shutil.copyfile(os.path.join(BUILD, "memo2.sqlite"), path)
    db = sqlite3.connect(path)
    db.execute("DELETE FROM archivio2")
    db.execute("INSERT INTO archivio2 (Id, zona) VALUES (1, 'letto')")
    db.commit()
    db.close()


def main():
    print("web build (%s)" % BUILD)
    print("  sizes")
    print("    site wasm      %s  site/respirello.wasm" % kib(size("site/respirello.wasm")))
    print("    site JS glue   %s  site/respirello.js" % kib(size("site/respirello.js")))
    print("    resources      %s  site/respirello.data (packed)" % kib(size("site/respirello.data")))
    print("    Node wasm      %s  respirello.wasm (NODERAWFS)" % kib(size("respirello.wasm")))
    print("    floor wasm     %s  bench/bench_floor.wasm (bare SDL)" %
          kib(size("bench/bench_floor.wasm")))

    app_ms, floor_ms, inside_ms = [], [], []
    script = os.path.join(HERE, "start.script")
    for _ in range(RUNS):
        with tempfile.TemporaryDirectory() as tmp:
            accepted_device(tmp)
            took, run = wall([NODE, os.path.join(BUILD, "respirello.js"), "--headless",
                              "--resources", BUILD, "--data-dir", tmp, "--script", script,
                              "--stats"], env=dict(os.environ, TZ="Europe/Rome"))
            app_ms.append(took)
            m = re.search(r"first-frame-us=(\d+)", run.stderr)
            if m:
                inside_ms.append(int(m.group(1)) / 1000)
        took, _ = wall([NODE, os.path.join(BUILD, "bench", "bench_floor.js"), "640", "1136"])
        floor_ms.append(took)
    app, floor = statistics.median(app_ms), statistics.median(floor_ms)
    print("  Node: start to first frame (median of %d, wall time of a run that quits then)" % RUNS)
    print("    app    %7.1f ms" % app)
    print("    floor  %7.1f ms (bare SDL of the same toolchain: one frame)" % floor)
    print("    ratio  %7.2f x" % (app / floor))
    if inside_ms:
        print("    inside the app: %.1f ms from its start in the wasm to its first frame" %
              statistics.median(inside_ms))


if __name__ == "__main__":
    main()
