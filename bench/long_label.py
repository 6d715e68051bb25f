#!/usr/bin/python3
"""The therapy list opened over a database whose one therapy has a label of 50 MB (a damaged or
hand-edited database), of one line or of 25 million short ones, beside one with a short label: the wall time of the whole headless run
(launch, the tap on the fourth tab, the list's first frame) and its peak resident memory, the
median of a few runs. Usage: bench/long_label.py [BUILD]"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
APP = os.path.abspath(os.path.join(BUILD, "respirello"))
SEED = os.path.abspath(os.path.join(BUILD, "memo2.sqlite"))
RUNS = 5
SCRIPT = 'tap text="Memo terap."\nwait-idle\nexpect-screen notifica\n'


# The database is written by a process of its own: a child forked from this one would count this
# process's memory (SQLite's, after a write of 50 MB) as its own.
MAKE_DB = """
import shutil, sqlite3, sys
seed, path, label_sql = sys.argv[1:]
shutil.copyfile(seed, path)
db = sqlite3.connect(path)
db.execute("DELETE FROM archivio2")
db.execute("INSERT INTO archivio2 (Id, zona) VALUES (1, 'letto')")
db.execute("INSERT INTO tabella (etichetta, ora, minuti) VALUES (%s, '08', 30)" % label_sql)
db.commit()
db.close()
"""


def data_dir(root, label_sql):
    documents = os.path.join(root, "Documents")
    os.makedirs(documents)
    subprocess.run([sys.executable, "-c", MAKE_DB, SEED, os.path.join(documents, "memo2.sqlite"),
                    label_sql], check=True)


def run_once(label, work):
    root = tempfile.mkdtemp(dir=work)
    data_dir(root, label)
    script = os.path.join(root, "list.script")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    start = time.monotonic()
    child = subprocess.Popen([APP, "--headless", "--script", script, "--data-dir", root,
                              "--tz", "Europe/Rome"], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("long_label: the run failed")
    shutil.rmtree(root)
    return seconds, usage.ru_maxrss / 1024


def main():
    work = tempfile.mkdtemp(prefix="respirello-label-")
    try:
        print("The therapy list over a label of 50 MB (Release, headless)")
        for what, label in (("a short label", "'Mattina'"),
                            ("a label of 50 MB",
                             "'Terapia ' || replace(hex(zeroblob(25000000)), '0', 'M')"),
                            ("50 MB of lines",
                             "replace(hex(zeroblob(25000000)), '00', 'M' || char(10))")):
            runs = [run_once(label, work) for _ in range(RUNS)]
            print("  %-18s %6.2f s, peak RSS %4.0f MB (median of %d runs)"
                  % (what, statistics.median(r[0] for r in runs),
                     statistics.median(r[1] for r in runs), RUNS))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
