#!/usr/bin/python3
"""Prints the app's figures in one run: the cold start to the first frame of the home screen next
to the floor (a bare SDL program that starts the same drivers and presents one frame), the frame
time while scrolling the presentation, the wake-ups and frames while idle on the home screen, and
the peak memory. Device: iPhone 5 (640x1136), headless, privacy notice already accepted."""
import os
import re
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
LOOP_WAIT = os.path.abspath(os.path.join(BUILD, "bench", "bench_loop_wait"))
APP = os.path.abspath(os.path.join(BUILD, "respirello"))
FLOOR = os.path.abspath(os.path.join(BUILD, "bench", "bench_floor"))
HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = 15


def accepted_storage():
    data = tempfile.mkdtemp(prefix="respirello-bench-")
    docs = os.path.join(data, "Documents")
    os.makedirs(docs)
    shutil.copyfile(os.path.join(BUILD, "memo2.sqlite"), os.path.join(docs, "memo2.sqlite"))
    db = sqlite3.connect(os.path.join(docs, "memo2.sqlite"))
    db.execute("UPDATE archivio2 SET zona = 'letto' WHERE Id = 1")
    db.commit()
    db.close()
    return data


def stats_of(stderr):
    return {k: float(v) for k, v in re.findall(r"([a-z0-9-]+)=([0-9.]+)", stderr)}


def run_app(data, *extra):
    cmd = [APP, "--headless", "--device", "iphone5", "--data-dir", data, "--stats", *extra]
    run = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        sys.exit("the app failed: " + run.stderr)
    return stats_of(run.stderr)


def wall(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, capture_output=True)
    return (time.perf_counter() - start) * 1000


def main():
    data = accepted_storage()
    try:
        start_script = os.path.join(HERE, "start.script")
        run_app(data, "--script", start_script)  # warm the file cache
        app_ms = [wall([APP, "--headless", "--device", "iphone5", "--data-dir", data,
                        "--script", start_script]) for _ in range(RUNS)]
        floor_ms = [wall([FLOOR, "640", "1136"]) for _ in range(RUNS)]
        first_frame = [run_app(data, "--script", start_script)["first-frame-us"] / 1000
                       for _ in range(5)]
        scroll = run_app(data, "--script", os.path.join(HERE, "scroll.script"))

        # Idle on the home screen, real clock: count what the process does for a few seconds.
        idle_seconds = 5
        proc = subprocess.Popen([APP, "--headless", "--device", "iphone5", "--data-dir", data,
                                 "--stats"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        time.sleep(1)  # start-up done
        with open("/proc/%d/status" % proc.pid) as f:
            before = sum(int(l.split()[1]) for l in f if "ctxt_switches" in l)
        time.sleep(idle_seconds)
        with open("/proc/%d/status" % proc.pid) as f:
            after = sum(int(l.split()[1]) for l in f if "ctxt_switches" in l)
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=10)
        idle = stats_of(err)
    finally:
        shutil.rmtree(data, ignore_errors=True)

    app_med, floor_med = statistics.median(app_ms), statistics.median(floor_ms)
    print("Respirello benchmarks (headless, iPhone 5 640x1136, notice accepted)")
    print("  cold start, process start to exit after the first frame of info:")
    print("    app    %7.1f ms (median of %d)" % (app_med, RUNS))
    print("    floor  %7.1f ms (bare SDL: same drivers, one frame)" % floor_med)
    print("    ratio  %7.2f x   (goal <= 2)" % (app_med / floor_med))
    print("    first frame inside the app: %.1f ms after main() (median of 5)"
          % statistics.median(first_frame))
    print("  scrolling the presentation at 640x1136, %d frames:" % scroll["measured-frames"])
    print("    frame time median %.2f ms, p99 %.2f ms   (goal p99 <= 4 ms)"
          % (scroll["frame-us-p50"] / 1000, scroll["frame-us-p99"] / 1000))
    print("  idle on info for %d s:" % idle_seconds)
    print("    frames drawn %d   (goal 0)" % idle["frames-after-start"])
    print("    wake-ups %.2f/s (loop), context switches %.2f/s   (goal <= 1/s)"
          % (max(0, idle["wakeups"]) / idle_seconds, (after - before) / idle_seconds))
    print("  the loop asleep on watched descriptors (bench_loop_wait):")
    print("    " + subprocess.run([LOOP_WAIT, "headless"], capture_output=True, text=True,
                                  check=True).stdout.strip().replace("\n", "\n    "))
    if shutil.which("xvfb-run"):
        window = subprocess.run(["xvfb-run", "-a", LOOP_WAIT, "window"], capture_output=True,
                                text=True)
        if window.returncode == 0:
            print("    " + window.stdout.strip().replace("\n", "\n    "))
    print("  peak RSS: start %.1f MB, scrolling %.1f MB   (goal <= 48 MB)"
          % (run_app(accepted_storage(), "--script", start_script)["peak-rss-kb"] / 1024,
             scroll["peak-rss-kb"] / 1024))


if __name__ == "__main__":
    main()
