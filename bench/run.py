#!/usr/bin/python3
"""Prints the app's figures in one run: the cold start to the first frame of the home screen next
to the floor (a bare SDL program that starts the same drivers and presents one frame), with the
shared objects each loads, the frame time while scrolling the presentation, the wake-ups and
frames while idle on the home screen and on every other screen (and on the new-reminder screen's
clock as it is entered and left), the memory over tours of every
screen (bench/tour.script) and its peak. Device: iPhone 5 (640x1136), headless, privacy notice
already accepted."""
import json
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
TOURS = 20
# Every screen the app can show by name; those not in this edition are skipped (the app says so).
SCREENS = ["info", "presentazione", "privacy", "autovaluta1", "autovaluta6", "zona", "archivio",
           "valuta", "valuta2", "notifica", "memo", "etichetta", "scelta", "pollini", "manuale",
           "locazione"]
# Idle is counted in a window that opens once a screen's own timers at entry (a location attempt,
# a request, a refresh pass) are over.
IDLE_FROM_S, IDLE_WINDOW_S = 5.5, 3.0
# What a screen may do idle, a second: the new-reminder screen shows the time, so its clock wakes
# the loop and draws a frame once a second; every other screen sleeps.
IDLE_GOALS = {"memo": 1}
# The new-reminder screen entered from the therapy list and left again, on the virtual clock, with
# the loop's wake-ups read before and after JOURNEY_S seconds on each.
JOURNEY_S = 10
JOURNEY = """show notifica
wait-idle
tap add_ora
wait-idle
expect-overlay memo
wait 1000
memory
wait %(ms)d
memory
tap image="assets/giu.png"
wait-idle
expect-overlay none
expect-screen notifica
wait 1000
memory
wait %(ms)d
memory
quit
""" % {"ms": JOURNEY_S * 1000}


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


def shared_objects(exe):
    """The shared objects the dynamic loader maps before main(), by ldd."""
    out = subprocess.run(["ldd", exe], capture_output=True, text=True, check=True).stdout
    return len([l for l in out.splitlines() if l.strip()])


def mapped_objects(pid):
    """The shared objects a running process has mapped, those opened later included."""
    with open("/proc/%d/maps" % pid) as f:
        return len({l.split()[-1] for l in f if ".so" in l.split()[-1]})


def start_service():
    """The local pollen service on a free port, for the board's requests; (process, address)."""
    proc = subprocess.Popen([os.path.join(BUILD, "respirello-pollini"), "--port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = proc.stdout.readline().strip()
    m = re.match(r"listening on (http://127\.0\.0\.1:\d+)$", line)
    if not m:
        proc.kill()
        sys.exit("the pollen service did not start: " + line)
    return proc, m.group(1)


def settings_for(url, folder):
    with open(os.path.join(BUILD, "settings.json")) as f:
        settings = json.load(f)
    settings["url_servizio_pollini"] = url
    path = os.path.join(folder, "settings.json")
    with open(path, "w") as f:
        json.dump(settings, f)
    return path


def memory_lines(settings, text, what, timeout):
    """Runs the script text headless on a fresh accepted storage; the figures of each line the
    driver's `memory` printed."""
    data = accepted_storage()
    script = os.path.join(data, "bench.script")
    with open(script, "w") as f:
        f.write(text)
    try:
        run = subprocess.run([APP, "--headless", "--device", "iphone5", "--data-dir", data,
                              "--settings", settings, "--script", script],
                             capture_output=True, text=True, timeout=timeout)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    if run.returncode != 0:
        sys.exit(what + " failed: " + run.stdout[-2000:] + run.stderr[-2000:])
    return [stats_of(l) for l in run.stdout.splitlines() if l.startswith("memory ")]


def tours(settings):
    """RSS after each of TOURS tours of every screen in one launch, and the peak after each."""
    with open(os.path.join(HERE, "tour.script")) as f:
        tour = f.read()
    return memory_lines(settings, "expect-screen info\nmemory\n" + (tour + "memory\n") * TOURS +
                        "quit\n", "the tour", 600)


def idle_on_screens(settings):
    """For every screen: frames drawn and loop wake-ups in the idle window, on the real clock.
    Two launches each, one ending as the window opens and one as it closes; the difference is
    the window's. Context switches are read from /proc over the window of the longer one."""
    procs = []
    for screen in SCREENS:
        for seconds in (IDLE_FROM_S, IDLE_FROM_S + IDLE_WINDOW_S):
            data = accepted_storage()
            p = subprocess.Popen([APP, "--headless", "--device", "iphone5", "--data-dir", data,
                                  "--settings", settings, "--open", screen, "--stats"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            procs.append((screen, seconds, p, data))
    start = time.monotonic()

    def switches(p):
        with open("/proc/%d/status" % p.pid) as f:
            return sum(int(l.split()[1]) for l in f if "ctxt_switches" in l)

    before, after = {}, {}
    time.sleep(IDLE_FROM_S)
    for screen, seconds, p, _ in procs:
        if seconds > IDLE_FROM_S:
            before[screen] = switches(p)
        else:
            p.send_signal(signal.SIGTERM)
    time.sleep(max(0, start + IDLE_FROM_S + IDLE_WINDOW_S - time.monotonic()))
    for screen, seconds, p, _ in procs:
        if seconds > IDLE_FROM_S:
            after[screen] = switches(p)
            p.send_signal(signal.SIGTERM)
    results, shown = {}, {}
    for screen, seconds, p, data in procs:
        out, err = p.communicate(timeout=20)
        shutil.rmtree(data, ignore_errors=True)
        shown[screen] = "Schermata non disponibile" not in out
        results[(screen, seconds)] = stats_of(err)
    rows = []
    for screen in SCREENS:
        if not shown[screen]:
            continue
        short, long_ = results[(screen, IDLE_FROM_S)], results[(screen, IDLE_FROM_S + IDLE_WINDOW_S)]
        rows.append((screen, long_["frames-after-start"] - short["frames-after-start"],
                     (long_["wakeups"] - short["wakeups"]) / IDLE_WINDOW_S,
                     (after[screen] - before[screen]) / IDLE_WINDOW_S))
    return rows


def clock_journey(settings):
    """Wake-ups a second on the new-reminder screen and on the therapy list once it is left, on the
    virtual clock: each deadline the loop jumps to there is a wake-up it would have on the real
    clock (and on the real clock a frame needs a wake-up, so none means no frame either)."""
    m = memory_lines(settings, JOURNEY, "the clock journey", 120)
    return ((m[1]["wakeups"] - m[0]["wakeups"]) / JOURNEY_S,
            (m[3]["wakeups"] - m[2]["wakeups"]) / JOURNEY_S)


def idle_verdict(screen, frames, wakeups):
    """Empty when a screen's idle figures meet its goal, else what misses it. A frame either way
    between the two launches is noise (see the note printed under the table)."""
    goal = IDLE_GOALS.get(screen, 0)
    misses = []
    if abs(frames - goal * IDLE_WINDOW_S) > 1:
        misses.append("frames")
    if abs(wakeups - goal) > 1 / IDLE_WINDOW_S + 1e-9:
        misses.append("wake-ups")
    return "   <- %s off the goal" % " and ".join(misses) if misses else ""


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
        objects_at_idle = mapped_objects(proc.pid)
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=10)
        idle = stats_of(err)
    finally:
        shutil.rmtree(data, ignore_errors=True)

    service, url = start_service()
    folder = tempfile.mkdtemp(prefix="respirello-bench-settings-")
    try:
        settings = settings_for(url, folder)
        memory = tours(settings)
        screens_idle = idle_on_screens(settings)
        on_memo, after_memo = clock_journey(settings)
    finally:
        service.kill()
        service.wait()
        shutil.rmtree(folder, ignore_errors=True)

    app_med, floor_med = statistics.median(app_ms), statistics.median(floor_ms)
    print("Respirello benchmarks (headless, iPhone 5 640x1136, notice accepted)")
    print("  cold start, process start to exit after the first frame of info:")
    print("    app    %7.1f ms (median of %d)" % (app_med, RUNS))
    print("    floor  %7.1f ms (bare SDL: same drivers, one frame)" % floor_med)
    print("    ratio  %7.2f x   (goal <= 2)" % (app_med / floor_med))
    print("    shared objects before main(): app %d, floor %d; the app idle on info maps %d"
          % (shared_objects(APP), shared_objects(FLOOR), objects_at_idle))
    print("    first frame inside the app: %.1f ms after main() (median of 5)"
          % statistics.median(first_frame))
    print("  scrolling the presentation at 640x1136, %d frames:" % scroll["measured-frames"])
    print("    frame time median %.2f ms, p99 %.2f ms   (goal p99 <= 4 ms)"
          % (scroll["frame-us-p50"] / 1000, scroll["frame-us-p99"] / 1000))
    print("  idle on info for %d s:" % idle_seconds)
    print("    frames drawn %d   (goal 0)" % idle["frames-after-start"])
    print("    context switches %.2f/s over the %d s   (goal 0); loop wake-ups %d over the whole run,"
          % ((after - before) / idle_seconds, idle_seconds, max(0, idle["wakeups"])))
    print("    its first second and the signal that ends it included (the window alone: below)")
    print("  the loop asleep on watched descriptors (bench_loop_wait):")
    print("    " + subprocess.run([LOOP_WAIT, "headless"], capture_output=True, text=True,
                                  check=True).stdout.strip().replace("\n", "\n    "))
    if shutil.which("xvfb-run"):
        window = subprocess.run(["xvfb-run", "-a", LOOP_WAIT, "window"], capture_output=True,
                                text=True)
        if window.returncode == 0:
            print("    " + window.stdout.strip().replace("\n", "\n    "))
    print("  idle on every screen, real clock, %.0f s from %.0f s after the launch:"
          % (IDLE_WINDOW_S, IDLE_FROM_S))
    for screen, frames, wakeups, switches in screens_idle:
        goal = IDLE_GOALS.get(screen, 0)
        print("    %-14s frames %d   wake-ups %.2f/s (loop)   context switches %.2f/s   goal %s%s"
              % (screen, frames, wakeups, switches,
                 "%d frames, %d/s (its clock)" % (goal * IDLE_WINDOW_S, goal) if goal else "0",
                 idle_verdict(screen, frames, wakeups)))
    print("    the new-reminder clock, entered from notifica and left again (virtual clock, %d s each):"
          % JOURNEY_S)
    print("      on memo %.2f wake-ups/s (goal 1), back on notifica %.2f/s (goal 0)"
          % (on_memo, after_memo))
    print("    (goal: 0 frames, no wake-ups but the new-reminder clock at 1 Hz. Context switches are")
    print("    counted in one launch over the window: none means the process never woke. Frames and")
    print("    loop wake-ups are the difference of two launches, so a screen whose entry animates on")
    print("    the real clock may differ by a frame between them on a busy machine.)")
    print("  peak RSS: start %.1f MB, scrolling %.1f MB   (goal <= 48 MB)"
          % (run_app(accepted_storage(), "--script", start_script)["peak-rss-kb"] / 1024,
             scroll["peak-rss-kb"] / 1024))
    after = [m["rss-kb"] / 1024 for m in memory[1:]]
    print("  %d tours of every screen in one launch (bench/tour.script), with the pollen service:"
          % TOURS)
    print("    peak RSS: first tour %.1f MB, all %d tours %.1f MB   (goal <= 48 MB)"
          % (memory[1]["peak-rss-kb"] / 1024, TOURS, memory[-1]["peak-rss-kb"] / 1024))
    print("    RSS on info: before %.1f MB, after tour 1 %.1f MB, after tour %d %.1f MB,"
          " tours 2-%d within %.1f MB   (goal: flat)"
          % (memory[0]["rss-kb"] / 1024, after[0], TOURS, after[-1], TOURS,
             max(after[1:]) - min(after[1:])))


if __name__ == "__main__":
    main()
