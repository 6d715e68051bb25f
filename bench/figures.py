#!/usr/bin/python3
"""The figures of the frames, the pictures, the pollen service and the start, each beside its
limit and as a ratio, measured interleaved (one run of each variant a round, medians over the
rounds), since the machine is shared:

  picker frames on the iPad and the iPad retina against the iPhone 5's, and against the frame
    floor (one full-frame copy at the device's size, bench_floor ... copies N);
  the region map's first frame after entering it again against its later frames;
  the pollen service against a bare libmicrohttpd server with the same flags and a fixed body
    (bench_bare_mhd), at 50, 200 and 1000 kept-alive clients, on every core and on two
    (taskset -c 0,1 for the server, the load on the other cores);
  the cold start to the first frame against a bare SDL program presenting one frame.

  bench/figures.py [BUILD] [--rounds N] [--seconds S] [--only frames|service|start]"""
import argparse
import os
import re
import shutil
import signal
import sqlite3
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SUBJECT = None  # the build whose app and service are measured
PICKER = """show notifica
wait-idle
tap add_ora
wait-idle
expect-overlay memo
reset-frame-times
pick 1 "20"
pick 2 "30"
pick 1 "03"
pick 2 "05"
pick 1 "12"
pick 2 "45"
frame-times
quit
"""
# The region map entered, left and entered again: its first frames after the second entry (the
# slide in) against those after it has come to rest (a drag of its map).
REGION_MAP = """show scelta
wait-idle
show pollini
wait-idle
try dismiss
show scelta
wait-idle
reset-frame-times
show pollini
wait-idle
frame-times
reset-frame-times
drag lista_regioni 0 -100
drag lista_regioni 0 100
frame-times
quit
"""


def accepted_storage(build):
    data = tempfile.mkdtemp(prefix="respirello-figures-")
    docs = os.path.join(data, "Documents")
    os.makedirs(docs)
    shutil.copyfile(os.path.join(build, "memo2.sqlite"), os.path.join(docs, "memo2.sqlite"))
    db = sqlite3.connect(os.path.join(docs, "memo2.sqlite"))
    db.execute("UPDATE archivio2 SET zona = 'letto' WHERE Id = 1")
    db.commit()
    db.close()
    return data


def script_frames(build, device, text):
    """Runs the script headless with --stats; the frame times (µs) of each `frame-times` line."""
    data = accepted_storage(build)
    script = os.path.join(data, "figures.script")
    with open(script, "w") as f:
        f.write(text)
    try:
        run = subprocess.run([os.path.join(SUBJECT, "respirello"), "--headless", "--device", device,
                              "--data-dir", data, "--stats", "--script", script],
                             capture_output=True, text=True, timeout=300)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    if run.returncode != 0:
        raise SystemExit("the app failed on %s: %s%s" % (device, run.stdout[-1000:], run.stderr[-1000:]))
    out = []
    for line in run.stdout.splitlines():
        m = re.match(r"frame-times count=\d+ us=([0-9,]*)$", line)
        if m:
            out.append([int(v) for v in m.group(1).split(",") if v])
    return out


def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, len(v) * p // 100)]


def floor_copy(build, w, h):
    run = subprocess.run([os.path.join(build, "bench", "bench_floor"), str(w), str(h), "copies",
                          "300"], capture_output=True, text=True, check=True)
    m = re.search(r"copy-us-p50=(\d+) copy-us-max=(\d+)", run.stdout + run.stderr)
    return int(m.group(1))


SIZES = {"iphone5": (640, 1136), "ipad": (768, 1024), "ipad-retina": (1536, 2048)}


def frames(build, rounds):
    rows = {d: {"p50": [], "p99": [], "max": [], "floor": []} for d in SIZES}
    region = {d: {"first": [], "later": []} for d in ("iphone5", "ipad-retina")}
    for _ in range(rounds):
        for device, (w, h) in SIZES.items():
            times = script_frames(build, device, PICKER)[0]
            rows[device]["p50"].append(pct(times, 50))
            rows[device]["p99"].append(pct(times, 99))
            rows[device]["max"].append(max(times))
            rows[device]["floor"].append(floor_copy(build, w, h))
        for device in region:
            entry, rest = script_frames(build, device, REGION_MAP)
            region[device]["first"].append(entry[0])
            region[device]["later"].append(statistics.median(rest))
    med = {d: {k: statistics.median(v) for k, v in r.items()} for d, r in rows.items()}
    base = med["iphone5"]
    print("frames: the picker wheel turned on memo (%d rounds, medians, ms)" % rounds)
    for device, m in med.items():
        print("  %-12s p50 %6.2f  p99 %6.2f  max %6.2f   floor (one full-frame copy) %5.2f"
              "   p50/floor %5.1f" % (device, m["p50"] / 1000, m["p99"] / 1000, m["max"] / 1000,
                                      m["floor"] / 1000, m["p50"] / m["floor"]))
    ipad, retina = med["ipad"], med["ipad-retina"]
    print("  ipad p50 / iphone5 p50        %5.2f" % (ipad["p50"] / base["p50"]))
    print("  ipad p99 / iphone5 p99        %5.2f   limit 1.5" % (ipad["p99"] / base["p99"]))
    print("  ipad-retina p99 / iphone5 p99 %5.2f   limit 5" % (retina["p99"] / base["p99"]))
    print("  ipad-retina max               %5.2f ms limit 16 ms (ratio %.2f)"
          % (retina["max"] / 1000, retina["max"] / 16000))
    print("region map, first frame after entering again / its later frames (median):")
    for device, r in region.items():
        first, later = statistics.median(r["first"]), statistics.median(r["later"])
        print("  %-12s first %6.2f ms, later %6.2f ms   ratio %5.2f   limit 2"
              % (device, first / 1000, later / 1000, first / later))


def start_server(cmd, cores):
    if cores:
        cmd = ["taskset", "-c", cores] + cmd
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
    if not m:
        proc.kill()
        raise SystemExit("a server did not start: " + line)
    # Its access lines are read away so that a full pipe never holds it up.
    devnull = open(os.devnull, "w")
    pump = subprocess.Popen(["cat"], stdin=proc.stdout, stdout=devnull)
    return proc, int(m.group(1)), pump


def load(build, port, key, clients, seconds, client_cores):
    cmd = [os.path.join(build, "bench", "bench_pollini_load"), "--port", str(port), "--key", key,
           "--clients", str(clients), "--seconds", str(seconds), "--keep-alive"]
    if client_cores:
        cmd = ["taskset", "-c", client_cores] + cmd
    run = subprocess.run(cmd, capture_output=True, text=True, timeout=seconds + 120)
    m = re.search(r"requests/s=(\d+)", run.stdout)
    errors = re.search(r"errors=(\d+)", run.stdout)
    return (int(m.group(1)) if m else 0), (int(errors.group(1)) if errors else -1)


def service(build, rounds, seconds, key):
    cpus = os.cpu_count() or 2
    setups = [("all %d cores" % cpus, None, None), ("2 cores", "0,1", "2-%d" % (cpus - 1))]
    print("pollen service / bare libmicrohttpd server, kept-alive clients, requests/s "
          "(%d rounds of %d s, medians)" % (rounds, seconds))
    for label, server_cores, client_cores in setups:
        for clients in (50, 200, 1000):
            got = {"service": [], "bare": []}
            errors = 0
            servers = [("service", [os.path.join(SUBJECT, "respirello-pollini"), "--port", "0"]),
                       ("bare", [os.path.join(build, "bench", "bench_bare_mhd")])]
            for round_ in range(rounds):
                # Which runs first alternates, so neither always meets the other's aftermath.
                for name, cmd in servers if round_ % 2 == 0 else servers[::-1]:
                    proc, port, pump = start_server(cmd, server_cores)
                    try:
                        rate, errs = load(build, port, key, clients, seconds, client_cores)
                    finally:
                        proc.send_signal(signal.SIGTERM)
                        proc.wait(timeout=60)
                        pump.wait(timeout=10)
                    got[name].append(rate)
                    errors += max(0, errs)
            s, b = statistics.median(got["service"]), statistics.median(got["bare"])
            # Each round's service and bare runs are neighbours in time: the median of their
            # ratios is steadier than the ratio of the medians while other work comes and goes.
            ratio = statistics.median(x / y for x, y in zip(got["service"], got["bare"]) if y)
            print("  %-12s %4d clients  service %7.0f  bare %7.0f   ratio %4.2f   limit >= 0.9%s"
                  % (label, clients, s, b, ratio, "   (%d errors)" % errors if errors else ""))


def tours(build, device, count):
    """Peak RSS (MB) over `count` tours of every screen (bench/tour.script) in one launch, with the
    local pollen service, and the pictures' figures at the end."""
    service_proc, port, pump = start_server([os.path.join(SUBJECT, "respirello-pollini"),
                                             "--port", "0"], None)
    data = accepted_storage(build)
    try:
        with open(os.path.join(build, "settings.json")) as f:
            settings = f.read()
        settings = re.sub(r'"url_servizio_pollini"\s*:\s*"[^"]*"',
                          '"url_servizio_pollini": "http://127.0.0.1:%d"' % port, settings)
        settings_file = os.path.join(data, "settings.json")
        with open(settings_file, "w") as f:
            f.write(settings)
        with open(os.path.join(HERE, "tour.script")) as f:
            tour = f.read()
        script = os.path.join(data, "tour.script")
        with open(script, "w") as f:
            f.write("expect-screen info\nmemory\n" + (tour + "memory\n") * count + "quit\n")
        run = subprocess.run([os.path.join(SUBJECT, "respirello"), "--headless", "--device",
                              device, "--data-dir", data, "--settings", settings_file, "--script",
                              script], capture_output=True, text=True, timeout=900)
    finally:
        service_proc.send_signal(signal.SIGTERM)
        service_proc.wait(timeout=60)
        pump.wait(timeout=10)
        shutil.rmtree(data, ignore_errors=True)
    if run.returncode != 0:
        raise SystemExit("the tour failed on %s: %s" % (device, run.stdout[-2000:]))
    peaks = [int(v) for v in re.findall(r"peak-rss-kb=(\d+)", run.stdout)]
    rss = [int(v) for v in re.findall(r"memory rss-kb=(\d+)", run.stdout)]
    return peaks[-1] / 1024, rss[1] / 1024, rss[-1] / 1024


def memory(build, count):
    print("memory: %d tours of every screen in one launch (bench/tour.script), peak RSS" % count)
    for device in ("iphone5", "ipad"):
        peak, first, last = tours(build, device, count)
        print("  %-12s peak %5.1f MB   limit 48 MB (ratio %.2f)   RSS on info after tour 1 %.1f MB,"
              " after tour %d %.1f MB" % (device, peak, peak / 48, first, count, last))


def start(build, rounds):
    data = accepted_storage(build)
    script = os.path.join(HERE, "start.script")
    app = [os.path.join(SUBJECT, "respirello"), "--headless", "--device", "iphone5", "--data-dir",
           data, "--script", script]
    floor = [os.path.join(build, "bench", "bench_floor"), "640", "1136"]

    def wall(cmd):
        t = time.perf_counter()
        subprocess.run(cmd, check=True, capture_output=True)
        return (time.perf_counter() - t) * 1000

    try:
        wall(app)  # the file cache warm, the decoded copies made
        apps, floors = [], []
        for _ in range(rounds):
            apps.append(wall(app))
            floors.append(wall(floor))
    finally:
        shutil.rmtree(data, ignore_errors=True)
    a, f = statistics.median(apps), statistics.median(floors)
    print("cold start to the first frame of info (iPhone 5, %d rounds, medians)" % rounds)
    print("  app %6.1f ms, bare SDL program %6.1f ms   ratio %4.2f   limit 1.5" % (a, f, a / f))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=4)
    parser.add_argument("--only", choices=["frames", "memory", "service", "start"])
    parser.add_argument("--subject", help="measure the app and the service of this build (tools "
                        "from BUILD): the figures of another version against the same floors")
    a = parser.parse_args()
    build = os.path.abspath(a.build)
    global SUBJECT
    SUBJECT = os.path.abspath(a.subject) if a.subject else build
    with open(os.path.join(HERE, "..", "config", "pollini_keys.txt")) as f:
        key = [l.strip() for l in f if l.strip() and not l.startswith("#")][0]
    if a.only in (None, "frames"):
        frames(build, a.rounds)
    if a.only in (None, "memory"):
        memory(build, 20)
    if a.only in (None, "service"):
        service(build, a.rounds, a.seconds, key)
    if a.only in (None, "start"):
        start(build, a.rounds * 6)


if __name__ == "__main__":
    main()
