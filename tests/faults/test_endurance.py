#!/usr/bin/python3
"""Days of use on one device: each day the reminders are delivered, the user comes home, takes a
test and the app is closed for hours or restarted; every few days the app is a new process on the
same storage. Runs with a low open-file limit and checks, at the end of every process and across
them, that the open files and the resident memory stay bounded and no stored row is lost.

    test_endurance.py --app build-asan/respirello [--days 6] [--processes 3] [--verbose]

bench/endurance.sh runs the long variant (weeks of virtual time, many processes).
"""
import argparse
import datetime
import os
import re
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile

SANITIZER_REPORTS = re.compile(
    r"runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: AddressSanitizer|"
    r"SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer")
MEMORY = re.compile(r"^memory rss-kb=(\d+) .*open-files=(-?\d+)$", re.M)
FIRST = datetime.datetime(2026, 3, 2, 7, 10, 42)
OPEN_FILE_LIMIT = 64
# What one process may hold open at the end of a day: the standard streams, the database and its
# journal, the loop's descriptors, the audio and the sanitizers' own; far below the limit.
MOST_OPEN_FILES = 24
# Growth of the resident memory from the first day's end to the last day's end of one process.
MOST_GROWTH_KB = 8 * 1024

TEST = ('tap text="Autovaluta"\n' + "tap dom_1{answer}\ntap avanti\nwait-idle\n" * 4 +
        'tap image="assets/NO.png"\nwait-idle\nexpect-screen zona\n'
        'tap text="Info page"\nwait-idle\nexpect-screen info\n')


def day(n):
    """One day of use; the app is found on the home screen and left there."""
    lines = ["# day %d" % n,
             "deliver-next", "expect-sound \"assets/alarm.caf\"", "try dismiss", "wait-idle",
             "tap cover", "wait 400", "double-tap pagina", "wait 400", "expect-screen info",
             TEST.format(answer="AB"[n % 2]).rstrip("\n"),
             "deliver-next", "try dismiss", "wait-idle"]
    # Closed overnight on even days, a running app left alone for the night on odd ones.
    lines += ["restart %d" % (9 * 3600 * 1000)] if n % 2 == 0 else ["wait %d" % (9 * 3600 * 1000)]
    lines += ["try dismiss", "wait-idle", "expect-screen info", "memory"]
    return "\n".join(lines) + "\n"


def environment():
    # The sanitizer keeps freed memory in quarantine (256 MB by default), which would pass for
    # growth: without it the resident memory is the app's own.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0").lstrip(":")
    return env


def set_limit():
    resource.setrlimit(resource.RLIMIT_NOFILE, (OPEN_FILE_LIMIT, OPEN_FILE_LIMIT))


def run(app, days, processes, verbose):
    problems = []
    figures = []
    with tempfile.TemporaryDirectory(prefix="respirello-endurance-") as work:
        data = os.path.join(work, "device")
        documents = os.path.join(data, "Documents")
        os.makedirs(documents)
        db_path = os.path.join(documents, "memo2.sqlite")
        shutil.copyfile(os.path.join(os.path.dirname(app), "memo2.sqlite"), db_path)
        db = sqlite3.connect(db_path)
        db.executescript("UPDATE archivio2 SET zona = 'letto';"
                         "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Mattina', '08', 30),"
                         " ('Sera', '21', 0);")
        db.commit()
        db.close()
        for p in range(processes):
            script = os.path.join(work, "process-%d.script" % p)
            with open(script, "w") as f:
                f.write("expect-screen info\n")
                for n in range(days):
                    f.write(day(p * days + n))
            # A day takes at most the night and two deliveries a day apart: each process starts
            # after the last one's virtual time, as a device's clock goes on.
            start = (FIRST + datetime.timedelta(days=3 * days * p)).isoformat()
            cmd = [app, "--headless", "--resources", os.path.dirname(app), "--data-dir", data,
                   "--now", start, "--tz", "Europe/Rome", "--script", script]
            r = subprocess.run(cmd, cwd=work, capture_output=True, timeout=600,
                               preexec_fn=set_limit, env=environment())
            out = r.stdout.decode("utf-8", "replace")
            err = r.stderr.decode("utf-8", "replace")
            if verbose or r.returncode or SANITIZER_REPORTS.search(out + err):
                sys.stdout.write(out[-2000:] + err[-4000:])
            if SANITIZER_REPORTS.search(out + err):
                problems.append("process %d: a sanitizer reported a fault" % p)
            if r.returncode:
                problems.append("process %d: exit status %d" % (p, r.returncode))
                break
            days_seen = [(int(rss), int(files)) for rss, files in MEMORY.findall(out)]
            if len(days_seen) != days:
                problems.append("process %d: %d memory lines for %d days" % (p, len(days_seen),
                                                                           days))
                break
            figures.append(days_seen)
            first_rss, _ = days_seen[0]
            last_rss, last_files = days_seen[-1]
            most_files = max(files for _, files in days_seen)
            print("process %d: rss kB at each day's end %s; open files %s" % (
                p, " ".join(str(r) for r, _ in days_seen), " ".join(str(f) for _, f in days_seen)))
            if most_files > MOST_OPEN_FILES or most_files < 3:
                problems.append("process %d: %d files open" % (p, most_files))
            if last_files > days_seen[0][1]:
                problems.append("process %d: open files grew from %d to %d" % (
                    p, days_seen[0][1], last_files))
            if last_rss - first_rss > MOST_GROWTH_KB:
                problems.append("process %d: resident memory grew by %d kB" % (
                    p, last_rss - first_rss))
        db = sqlite3.connect("file:" + db_path + "?mode=ro", uri=True)
        tests = db.execute("SELECT count(*) FROM test").fetchone()[0]
        results = db.execute("SELECT count(*) FROM archivio").fetchone()[0]
        therapies = db.execute("SELECT count(*) FROM tabella").fetchone()[0]
        sound = db.execute("PRAGMA integrity_check").fetchone()[0]
        db.close()
        print("stored: %d tests, %d results, %d therapies; integrity %s" % (
            tests, results, therapies, sound))
        if (tests, results, therapies) != (days * processes, days * processes, 2):
            problems.append("stored %d tests, %d results and %d therapies, expected %d, %d, 2" % (
                tests, results, therapies, days * processes, days * processes))
        if sound != "ok":
            problems.append("the database is not sound: " + sound)
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--days", type=int, default=6)
    ap.add_argument("--processes", type=int, default=3)
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    problems = run(os.path.abspath(args.app), args.days, args.processes, args.verbose)
    for p in problems:
        print("FAIL: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
