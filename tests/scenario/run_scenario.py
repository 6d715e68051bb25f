#!/usr/bin/python3
"""Runs one scenario script headless against the app, on a fresh device storage, then checks what
the run left behind.

Lines beginning "#!" in the script say how to prepare and check the run:
  #! args --device ipad                 more command-line options for the app
  #! fixture accepted                   documents database whose flag is "letto"
  #! fixture flags nonletto,letto        documents database whose archivio2 rows hold these flags
  #! fixture garbage | empty-file | no-tables   a damaged documents database
  #! fixture unwritable                  the documents folder cannot be created
  #! each-fixture A B C                  run the whole scenario once for each of these fixtures
                                        (set apart by "|" when they take arguments)
  #! fixture no-seed                     the app's resources hold no seed database
  #! fixture no-assets                   the app's resources hold no assets/ folder
  #! fixture broken-boundaries           the reverse geocoder's boundary file is cut short
  #! fixture broken-territory            the reverse geocoder's territory file is cut short
  #! fixture broken-asset PATH HOW       every variant of the resource PATH (assets/x.png stands
                                        for x.png, x@2.png, ...) is truncated | garbage | missing
  #! fixture notifications-garbage       the device's notification file is damaged
  #! fixture notifications-folder        a folder stands where the notification file goes
  #! fixture notifications-deep          a pending notification whose data nests 50 000 deep
  #! fixture notifications-int-badge     a pending notification, due before the start, whose
                                        badge is the largest 32-bit number
  #! fixture notifications-temporaries   what two saves cut short left beside the file
  #! sql STATEMENTS                      run on the documents database before the app starts
                                        (after the fixtures; "{now-10d}" and the like are epoch
                                        seconds relative to the --now of args)
  #! hold-lock exclusive|immediate [later]   another program holds the documents database with
                                        that lock through the run (with "later", through the
                                        launch of "then" only)
  #! then SCRIPT ARGS                    afterwards, another launch on the same device storage,
                                        running SCRIPT (next to this one) with these options
                                        instead of those of "args"
  #! unchanged FILE                      after the run: FILE under the device storage holds what
                                        the fixture put there
  #! db SQL => TEXT                      after the run: the rows of SQL, "|"-joined, ";" between rows
  #! exists GLOB  /  #! missing GLOB     after the run: files under the device storage
  #! probe FILE X Y black|not-black      a pixel of a screenshot the script took (device pixels)
  #! probe FILE X Y #RRGGBB|not-#RRGGBB  that pixel is (or is not) this colour, within 12 in each
                                        channel
  #! exit N                              the app's exit status (default 0)
  #! pollen-server MODE                  the pollen service is tests/fixture/pollen_fixture.py in
                                        that mode ("refused": its port where nothing listens);
                                        the settings point the app at it
  #! each-pollen-server A B C            run the whole scenario once for each of these modes
  #! pollen-service [YYYY-MM-DD]          the real stand-in service (build/respirello-pollini) on a
                                        free port, reporting for that date
  #! requests PATH PATH …                after the run: the request paths the fixture received,
                                        the key written <key>
  #! setting NAME=VALUE                  the settings file with this value (the shipped ones else)
  #! output-lacks TEXT                   the app's output (stdout and stderr) never holds TEXT
  #! stderr TEXT                         the app's error output holds TEXT (with "#! exit 1", the
                                        failure a script must report)

The time zone is the --tz of "args" (default Europe/Rome, passed to the app as --tz; to the web
build, --web, as the TZ of its Node process, since a browser's local time is the browser's zone).
With --web NODE the app is the web build's build-web/respirello.js run by that Node (NODERAWFS: the
same folders and files), and --service names the desktop's pollen service for "#! pollen-service".
Any report of
a sanitizer in the app's output fails the scenario whatever the exit status, so a script expected
to fail cannot hide undefined behaviour or a leak. Every run checks too that the app's output never
holds the shipped pollen service key.
"""
import argparse
import datetime
import json
import zoneinfo
import glob
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "fixture", "pollen_fixture.py")


def fail(msg):
    print("scenario: " + msg, file=sys.stderr)
    sys.exit(1)


def directives(script):
    out = []
    with open(script, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            if line.startswith("#!"):
                word, _, rest = line[2:].strip().partition(" ")
                out.append((word, rest.strip()))
    return out


def make_documents_db(seed, documents, flags):
    os.makedirs(documents, exist_ok=True)
    path = os.path.join(documents, "memo2.sqlite")
    shutil.copyfile(seed, path)
    db = sqlite3.connect(path)
    db.execute("DELETE FROM archivio2")
    for i, flag in enumerate(flags, start=1):
        db.execute("INSERT INTO archivio2 (Id, zona) VALUES (?, ?)", (i, flag))
    db.commit()
    db.close()


def prepare(kind, arg, data, resources, seed):
    documents = os.path.join(data, "Documents")
    if kind == "accepted":
        make_documents_db(seed, documents, ["letto"])
    elif kind == "flags":
        make_documents_db(seed, documents, [f for f in arg.split(",")] if arg else [])
    elif kind in ("garbage", "empty-file", "no-tables"):
        os.makedirs(documents, exist_ok=True)
        path = os.path.join(documents, "memo2.sqlite")
        if kind == "garbage":
            with open(path, "wb") as f:
                f.write(b"this is not a database\n" * 50)
        elif kind == "empty-file":
            open(path, "wb").close()
        else:
            db = sqlite3.connect(path)
            db.execute("CREATE TABLE altro (x)")
            db.commit()
            db.close()
    elif kind == "unwritable":
        # A plain file where the documents folder should be: nothing can be created there.
        with open(documents, "w") as f:
            f.write("not a folder")
    elif kind == "no-seed":
        os.remove(os.path.join(resources, "memo2.sqlite"))
    elif kind == "no-assets":
        os.remove(os.path.join(resources, "assets"))
    elif kind == "broken-boundaries":
        # The reverse geocoder's boundary file, cut short.
        os.remove(os.path.join(resources, "geo"))
        os.makedirs(os.path.join(resources, "geo"))
        with open(os.path.join(resources, "geo", "italy-provinces.geojson"), "w") as f:
            f.write('{"type":"FeatureCollection","features":[{"type":"Feature","prop')
    elif kind == "broken-territory":
        # The territory file, cut short; the boundary file beside it stays whole.
        path = os.path.join(unshare(resources, "geo"), "italy-territory.geojson")
        os.remove(path)
        with open(path, "w") as f:
            f.write('{"type":"FeatureCollection","features":[{"type":"Feature","geometry":{"ty')
    elif kind == "broken-asset":
        path, _, how = arg.partition(" ")
        break_asset(resources, path, how.strip())
    elif kind == "notifications-garbage":
        with open(os.path.join(data, "notifications.json"), "w") as f:
            f.write('{"format": 1, "next_handle": 3, "pending": [{"handle": 1, "due": "20')
    elif kind == "notifications-folder":
        os.makedirs(os.path.join(data, "notifications.json"))
    elif kind in ("notifications-deep", "notifications-int-badge"):
        deep = kind == "notifications-deep"
        record = ('{"handle": 1, "due": "2026-01-01T08:00:00Z", "alert": "Ora Terapia!", '
                  '"badge": %s, "sound": "alarm.caf", "data": {"scene": %s}}'
                  % ("1" if deep else "2147483647",
                     "[" * 50000 + "]" * 50000 if deep else '"info"'))
        with open(os.path.join(data, "notifications.json"), "w") as f:
            f.write('{"format": 1, "next_handle": 2, "badge": null, "pending": [%s], '
                    '"delivered": []}\n' % record)
    elif kind == "notifications-temporaries":
        for name in ("notifications.json.tmp-Ab12Cd", "notifications.json.tmp-000000"):
            with open(os.path.join(data, name), "w") as f:
                f.write('{"format": 1, "next_')
    else:
        fail("unknown fixture " + kind)


def unshare(resources, folder):
    """Turns the linked folder (relative to the resources) into a folder of links, to change one."""
    path = os.path.join(resources, folder)
    if os.path.islink(path):
        target = os.readlink(path)
        os.remove(path)
        os.makedirs(path)
        for name in os.listdir(target):
            os.symlink(os.path.join(target, name), os.path.join(path, name))
    return path


def break_asset(resources, relative, how):
    folder, _, name = relative.rpartition("/")
    parts = folder.split("/")
    for i in range(1, len(parts) + 1):
        unshare(resources, "/".join(parts[:i]))
    path = os.path.join(resources, folder)
    stem, dot, ext = name.rpartition(".")
    variants = [n for n in os.listdir(path)
                if n == name or (n.startswith(stem + "@") and n.endswith(dot + ext))]
    if not variants:
        fail("no resource " + relative)
    for variant in variants:
        file = os.path.join(path, variant)
        with open(file, "rb") as f:
            content = f.read()
        os.remove(file)
        if how == "truncated":
            with open(file, "wb") as f:
                f.write(content[:len(content) // 3])
        elif how == "garbage":
            with open(file, "wb") as f:
                f.write(b"not a picture nor a font\n" * 40)
        elif how != "missing":
            fail("broken-asset takes truncated, garbage or missing, found " + how)


def relative_times(sql, args):
    """Replaces {now}, {now-10d}, {now+2h}, ... with epoch seconds around the run's --now."""
    now = None
    if "--now" in args:
        local = datetime.datetime.strptime(args[args.index("--now") + 1], "%Y-%m-%dT%H:%M:%S")
        # The zone the app runs in decides, not the one this runner happens to have.
        local = local.replace(tzinfo=zoneinfo.ZoneInfo(time_zone(args)))
        now = int(local.timestamp())

    def value(m):
        if now is None:
            fail("relative times in #! sql need --now in #! args")
        sign, amount, unit = m.group(1), m.group(2), m.group(3)
        delta = 0 if not sign else int(amount) * {"d": 86400, "h": 3600, "m": 60, "s": 1}[unit]
        return str(now - delta if sign == "-" else now + delta)

    return re.sub(r"\{now(?:([+-])(\d+)([dhms]))?\}", value, sql)


DEFAULT_TZ = "Europe/Rome"

# What the sanitizers print when they find something.
SANITIZER_REPORTS = re.compile(
    r"runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: AddressSanitizer|"
    r"SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer")


def time_zone(args):
    return args[args.index("--tz") + 1] if "--tz" in args else DEFAULT_TZ


def run_sql(data, sql):
    path = os.path.join(data, "Documents", "memo2.sqlite")
    if not os.path.exists(path):
        fail("#! sql needs a documents database: use a fixture such as 'accepted'")
    db = sqlite3.connect(path)
    db.executescript(sql)
    db.commit()
    db.close()


class HeldLock:
    """Another program's transaction on the documents database, held while the app runs."""

    def __init__(self, data, mode):
        self.path = os.path.join(data, "Documents", "memo2.sqlite")
        self.mode = mode
        self.db = None

    def __enter__(self):
        if self.mode:
            if self.mode not in ("exclusive", "immediate"):
                fail("#! hold-lock takes exclusive or immediate, found " + self.mode)
            self.db = sqlite3.connect(self.path, isolation_level=None)
            self.db.execute("BEGIN " + self.mode.upper())
        return self

    def __exit__(self, *exc):
        if self.db:
            self.db.execute("ROLLBACK")
            self.db.close()


def shipped_key(build):
    """The pollen service key of the settings beside the app ("" when there are none)."""
    try:
        with open(os.path.join(build, "settings.json")) as f:
            return json.load(f).get("chiave_servizio_pollini", "")
    except (OSError, ValueError):
        return ""


# The web build's Node (--web), or None for the desktop's app.
WEB_NODE = None


def launch(app, script, data, resources, work, extra, expected_exit, expected_stderr=(),
           lacks=()):
    cmd = [app, "--headless", "--resources", resources, "--data-dir", data,
           "--script", script] + extra
    env = None
    if WEB_NODE:
        # The zone is the process's, as a browser's is the browser's.
        zone = time_zone(extra)
        if "--tz" in cmd:
            at = cmd.index("--tz")
            del cmd[at:at + 2]
        cmd = [WEB_NODE] + cmd
        env = dict(os.environ, TZ=zone)
    elif "--tz" not in extra:
        cmd += ["--tz", DEFAULT_TZ]
    run = subprocess.run(cmd, cwd=work, capture_output=True, timeout=120, env=env)
    out = run.stdout.decode("utf-8", "replace")
    err = run.stderr.decode("utf-8", "replace")
    name = os.path.basename(script)
    if SANITIZER_REPORTS.search(out) or SANITIZER_REPORTS.search(err):
        sys.stdout.write(out)
        sys.stderr.write(err)
        fail("%s: a sanitizer reported a fault (exit status %d)" % (name, run.returncode))
    for text in [shipped_key(os.path.dirname(app))] + list(lacks):
        if text and (text in out or text in err):
            sys.stdout.write(out)
            sys.stderr.write(err)
            fail("%s: the app's output holds %r" % (name, text))
    if run.returncode != expected_exit:
        sys.stdout.write(out)
        sys.stderr.write(err)
        fail("%s: the app exited with %d, expected %d" % (name, run.returncode, expected_exit))
    for text in expected_stderr:
        if text not in err:
            sys.stderr.write(err)
            fail("%s: expected %r in the error output" % (name, text))


def shadow_resources(build, target):
    """A copy of the app's resource folder that a fixture may change: links to everything."""
    os.makedirs(target)
    for name in os.listdir(build):
        if name in ("assets", "geo", "memo2.sqlite", "settings.json"):
            src = os.path.join(build, name)
            dst = os.path.join(target, name)
            if name == "memo2.sqlite":
                shutil.copyfile(src, dst)
            else:
                os.symlink(src, dst)


def rows_text(path, sql):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        rows = db.execute(sql).fetchall()
    finally:
        db.close()
    return ";".join("|".join("" if v is None else str(v) for v in row) for row in rows)


def probe(file, x, y, want):
    from PIL import Image
    with Image.open(file) as img:
        px = img.convert("RGB").getpixel((x, y))
    colour = re.fullmatch(r"(not-)?#([0-9A-Fa-f]{6})", want)
    if colour:
        target = [int(colour.group(2)[i:i + 2], 16) for i in (0, 2, 4)]
        near = max(abs(a - b) for a, b in zip(px, target)) <= 12
        if near == bool(colour.group(1)):
            fail("%s at %d,%d: expected %s, found %s" % (file, x, y, want, px))
        return
    if want not in ("black", "not-black"):
        fail("a probe takes black, not-black, #RRGGBB or not-#RRGGBB, found " + want)
    black = max(px) <= 8
    if (want == "black") != black:
        fail("%s at %d,%d: expected %s, found %s" % (file, x, y, want, px))


def snapshot(data):
    out = {}
    for root, _, files in os.walk(data):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, data)] = f.read()
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--web", metavar="NODE", help="the app is the web build's, run by this Node")
    ap.add_argument("--service", help="the pollen service (default: beside the app)")
    args = ap.parse_args()
    global WEB_NODE, SERVICE
    WEB_NODE = args.web
    SERVICE = os.path.abspath(args.service) if args.service else None
    script = os.path.abspath(args.script)
    app = os.path.abspath(args.app)
    steps = directives(script)
    # Fixtures with arguments are set apart by "|".
    variants = [[v.strip() for v in rest.split("|")] if "|" in rest else rest.split()
                for kind, rest in steps if kind == "each-fixture"]
    servers = [rest.split() for kind, rest in steps if kind == "each-pollen-server"]
    if variants:
        for fixture in variants[0]:
            print("scenario: with fixture " + fixture)
            run_once(app, script, steps + [("fixture", fixture)])
    elif servers:
        for mode in servers[0]:
            print("scenario: with pollen server " + mode)
            run_once(app, script, steps + [("pollen-server", mode)])
    else:
        run_once(app, script, steps)


class FixtureServer:
    """tests/fixture/pollen_fixture.py in one mode, with the request targets it reports."""

    def __init__(self, mode, key):
        fixture_mode = "good" if mode == "refused" else mode
        self.proc = subprocess.Popen(
            [sys.executable, FIXTURE, "--mode", fixture_mode, "--key", key,
             "--stall-seconds", "5", "--slow-ms", "300"],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first, second = self.proc.stdout.readline().strip(), self.proc.stdout.readline().strip()
        listening = re.match(r"listening on (http://127\.0\.0\.1:\d+)$", first)
        refusing = re.match(r"refusing on (http://127\.0\.0\.1:\d+)$", second)
        if not listening or not refusing:
            self.proc.kill()
            fail("the pollen fixture did not start: %s %s" % (first, second))
        self.url = (refusing if mode == "refused" else listening).group(1)
        self.requests = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.proc.stdout:
            words = line.split()
            if len(words) == 3 and words[0] == "request":
                self.requests.append(words[2])

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.reader.join(timeout=5)


# The pollen service's binary when it is not beside the app (--service).
SERVICE = None


def start_service(build, today):
    """The real stand-in service on a free port; returns the process and its address."""
    cmd = [SERVICE or os.path.join(build, "respirello-pollini"), "--port", "0"]
    if today:
        cmd += ["--today", today]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = proc.stdout.readline().strip()
    m = re.match(r"listening on (http://127\.0\.0\.1:\d+)$", line)
    if not m:
        proc.kill()
        fail("the pollen service did not start: " + line)
    # Its access lines are read on, so that it never blocks on a full pipe.
    threading.Thread(target=proc.stdout.read, daemon=True).start()
    return proc, m.group(1)


def write_settings(build, resources, overrides):
    with open(os.path.join(build, "settings.json")) as f:
        settings = json.load(f)
    settings.update(overrides)
    path = os.path.join(resources, "settings.json")
    os.remove(path)
    with open(path, "w") as f:
        json.dump(settings, f)


def run_once(app, script, steps):
    build = os.path.dirname(os.path.abspath(app))

    work = tempfile.mkdtemp(prefix="respirello-scenario-")
    server = service = None
    try:
        data = os.path.join(work, "device")
        os.makedirs(data)
        resources = os.path.join(work, "resources")
        shadow_resources(build, resources)
        seed = os.path.join(build, "memo2.sqlite")
        extra = []
        expected_exit = 0
        expected_stderr = [rest for kind, rest in steps if kind == "stderr"]
        for kind, rest in steps:
            if kind == "fixture":
                name, _, arg = rest.partition(" ")
                prepare(name, arg.strip(), data, resources, seed)
            elif kind == "args":
                extra += rest.split()
            elif kind == "exit":
                expected_exit = int(rest)
        for kind, rest in steps:
            if kind == "sql":
                run_sql(data, relative_times(rest, extra))
        lock_now = lock_later = None
        for kind, rest in steps:
            if kind == "hold-lock":
                words = rest.split()
                if len(words) == 2 and words[1] == "later":
                    lock_later = words[0]
                elif len(words) == 1:
                    lock_now = words[0]
                else:
                    fail("#! hold-lock takes a lock and maybe 'later', found " + rest)
        overrides = {}
        for kind, rest in steps:
            if kind == "pollen-server":
                server = FixtureServer(rest, shipped_key(build))
                overrides["url_servizio_pollini"] = server.url
            elif kind == "pollen-service":
                service, overrides["url_servizio_pollini"] = start_service(build, rest)
            elif kind == "setting":
                name, _, value = rest.partition("=")
                overrides[name] = value
        if overrides:
            write_settings(build, resources, overrides)
        lacks = [rest for kind, rest in steps if kind == "output-lacks"]
        before = snapshot(data)
        with HeldLock(data, lock_now):
            launch(app, script, data, resources, work, extra, expected_exit, expected_stderr,
                   lacks)
        for kind, rest in steps:
            if kind == "then":
                words = rest.split()
                if not words:
                    fail("#! then needs a script")
                later = os.path.join(os.path.dirname(script), words[0])
                with HeldLock(data, lock_later):
                    launch(app, later, data, resources, work, words[1:], 0, lacks=lacks)
        if server:
            server.stop()  # every request it saw is read
        for kind, rest in steps:
            if kind == "db":
                sql, _, want = rest.partition("=>")
                path = os.path.join(data, "Documents", "memo2.sqlite")
                if not os.path.exists(path):
                    fail("no database file at " + path)
                got = rows_text(path, sql.strip())
                if got != want.strip():
                    fail("%s: expected %r, found %r" % (sql.strip(), want.strip(), got))
            elif kind == "requests":
                if not server:
                    fail("#! requests needs a #! pollen-server")
                want = rest.split()
                if server.requests != want:
                    fail("expected the requests %r, found %r" % (want, server.requests))
            elif kind in ("exists", "missing"):
                found = glob.glob(os.path.join(data, rest))
                if kind == "exists" and not found:
                    fail("expected a file matching " + rest)
                if kind == "missing" and found:
                    fail("expected no file matching %s, found %s" % (rest, found))
            elif kind == "unchanged":
                path = os.path.join(data, rest)
                if rest not in before:
                    fail("#! unchanged names %s, which the fixture did not make" % rest)
                with open(path, "rb") as f:
                    if f.read() != before[rest]:
                        fail("%s was changed" % rest)
            elif kind == "probe":
                file, x, y, want = rest.split()
                probe(os.path.join(work, file), int(x), int(y), want)
    finally:
        if server:
            server.stop()
        if service:
            service.terminate()
            service.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
