#!/usr/bin/python3
"""Broken files and devices: one table of faults, each run against the real app headless on a
fresh device storage, with what the user must see (an alert, a console line, an exit status) and
what must be kept on disk (a file's bytes, or the rows of the user's tables).

    test_faults.py --app build-asan/respirello [--only NAME] [--verbose]

Faults of the storage itself (a read-only or full disk, a folder that refuses new files) come from
io_fault_shim.c, preloaded into the app: the tests run as root, for whom file modes refuse nothing.
Every case fails on a sanitizer report whatever the exit status.
"""
import argparse
import hashlib
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SANITIZER_REPORTS = re.compile(
    r"runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: AddressSanitizer|"
    r"SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer")
NOW = "2026-03-02T07:10:42"
ATTENZIONE = "Attenzione!"
NOTHING_STORED = ("Non è possibile salvare i dati su questo dispositivo: durante questa sessione "
                  "non verrà memorizzato nulla.")
DAMAGED = ("I dati salvati erano danneggiati e sono stati conservati a parte con il nome "
           "\\\"memo2.sqlite.danneggiato-20260302-071042\\\". È stato creato un nuovo archivio, "
           "quindi l'Informativa Privacy verrà chiesta di nuovo.")
ASIDE = "Documents/memo2.sqlite.danneggiato-20260302-071042"
USER_TABLES = ("archivio2", "archivio", "test", "tabella")


class Run:
    """One device storage and resource folder, prepared by a case and checked after the app ran."""

    def __init__(self, root, app):
        self.root = root
        self.app = app
        build = os.path.dirname(app)
        self.data = os.path.join(root, "device")
        self.documents = os.path.join(self.data, "Documents")
        self.db = os.path.join(self.documents, "memo2.sqlite")
        self.notifications = os.path.join(self.data, "notifications.json")
        self.resources = os.path.join(root, "resources")
        self.settings = os.path.join(self.resources, "settings.json")
        self.build = build
        self.env = {}
        os.makedirs(self.data)
        os.makedirs(self.resources)
        for name in ("assets", "geo"):
            os.symlink(os.path.join(build, name), os.path.join(self.resources, name))
        for name in ("memo2.sqlite", "settings.json"):
            shutil.copyfile(os.path.join(build, name), os.path.join(self.resources, name))

    # --- fixtures -------------------------------------------------------------------------------

    def user_database(self, sql=""):
        """The user's database: the notice accepted, two therapies and two tests, then `sql`."""
        os.makedirs(self.documents, exist_ok=True)
        shutil.copyfile(os.path.join(self.resources, "memo2.sqlite"), self.db)
        db = sqlite3.connect(self.db)
        db.executescript(
            "UPDATE archivio2 SET zona = 'letto';"
            "INSERT INTO tabella (etichetta, ora, minuti) VALUES ('Mattina', '08', 30), "
            "('Sera', '21', 0);"
            "INSERT INTO test (settimane) VALUES (1772300000), (1772400000);" + sql)
        db.commit()
        db.close()

    def unshare(self, folder):
        """Makes the linked resource folder a folder of links, so one file in it can change."""
        path = os.path.join(self.resources, folder)
        target = os.readlink(path)
        os.remove(path)
        os.makedirs(path)
        for name in os.listdir(target):
            os.symlink(os.path.join(target, name), os.path.join(path, name))
        return path

    def launch(self, script):
        """A launch of the app before the case's own, on a sound device."""
        path = os.path.join(self.root, "before.script")
        with open(path, "w") as f:
            f.write(script)
        subprocess.run(self.command(path), cwd=self.root, capture_output=True, check=True,
                       timeout=120)

    def command(self, script):
        return [self.app, "--headless", "--resources", self.resources, "--data-dir", self.data,
                "--settings", self.settings, "--now", NOW, "--tz", "Europe/Rome", "--script",
                script]

    def shim(self, **env):
        self.env.update({"IO_FAULT_" + k.upper(): v for k, v in env.items()})

    # --- what was kept --------------------------------------------------------------------------

    def digest(self, relative):
        path = os.path.join(self.data, relative)
        if os.path.isdir(path):
            h = hashlib.sha256()
            for name in sorted(os.listdir(path)):
                h.update(name.encode() + b"\0" + open(os.path.join(path, name), "rb").read())
            return "folder:" + h.hexdigest()
        with open(path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def rows(self, relative):
        db = sqlite3.connect("file:" + os.path.join(self.data, relative) + "?mode=ro", uri=True)
        try:
            return {t: db.execute("SELECT * FROM %s ORDER BY rowid" % t).fetchall()
                    for t in USER_TABLES}
        finally:
            db.close()


# --- the cases --------------------------------------------------------------------------------
#
# Each row: name; prepare(run) making the fixture; the script the app runs (driver commands); the
# exit status; texts its error output must hold; "keep": files (under the device storage) whose
# bytes must be the same after the run, as {after: before} ("=" for the same place); "rows": the
# same for the rows of the user's tables in the databases listed in "rows".

ACCEPTED_HOME = "expect-no-alert\nexpect-screen info\nexpect-pending 3\n"


def db_truncated(r):
    r.user_database("INSERT INTO archivio (data, zona) VALUES ('01 03 2026', '%s');" % ("x" * 9000))
    size = os.path.getsize(r.db)
    with open(r.db, "r+b") as f:
        f.truncate(size // 2)


def db_folder(r):
    os.makedirs(r.db)
    with open(os.path.join(r.db, "note.txt"), "w") as f:
        f.write("a folder the user made\n")


def db_other_schema(r):
    os.makedirs(r.documents)
    db = sqlite3.connect(r.db)
    db.executescript("CREATE TABLE archivio2 (chiave TEXT, valore BLOB);"
                     "CREATE TABLE test (quando TEXT);"
                     "INSERT INTO archivio2 VALUES ('zona', x'00ff');"
                     "INSERT INTO test VALUES ('ieri');")
    db.commit()
    db.close()


def db_nulls(r):
    r.user_database("INSERT INTO tabella (etichetta, ora, minuti) VALUES (NULL, NULL, NULL), "
                    "('Pranzo', NULL, 15), ('Notte', '22', NULL);"
                    "INSERT INTO test (settimane) VALUES (NULL);"
                    "INSERT INTO archivio2 (Id, zona) VALUES (2, NULL);")


def db_huge_texts(r):
    r.user_database("INSERT INTO tabella (etichetta, ora, minuti) VALUES "
                    "(printf('%.*c', 5000000, 'M'), printf('%.*c', 1000000, '9'), 5);"
                    "INSERT INTO test (settimane) VALUES (printf('%.*c', 2000000, '7'));"
                    "UPDATE archivio2 SET zona = 'letto' || printf('%.*c', 3000000, ' ');")


def db_odd_hours(r):
    r.user_database("INSERT INTO tabella (etichetta, ora, minuti) VALUES ('A', 'otto', 5), "
                    "('B', '25', 0), ('C', '-1', 0), ('D', '7.5', 0), ('E', '08', 'trenta'), "
                    "('F', '09', 75), ('G', '', -3), ('H', x'ff00', 1e300), "
                    "('I', '99999999999999999999', 9223372036854775807);"
                    "INSERT INTO test (settimane) VALUES ('domani'), (-99999999999999), (1e300);")


def notifications_binary(r):
    r.user_database()
    with open(r.notifications, "wb") as f:
        f.write(bytes(range(256)) * 64 + b"\xff\xfe{\"format\": 1" + b"\0" * 100)


def notifications_huge(r):
    r.user_database()
    record = ('{"handle": %d, "due": "2026-01-01T08:00:00Z", "alert": "Ora Terapia!", '
              '"badge": 1, "sound": "alarm.caf", "data": {"scene": "info"}}')
    with open(r.notifications, "w") as f:
        f.write('{"format": 1, "next_handle": 400001, "badge": null, "pending": [')
        f.write(", ".join(record % i for i in range(1, 400001)))
        f.write('], "delivered": []}\n')


def notifications_huge_text(r):
    r.user_database()
    with open(r.notifications, "w") as f:
        f.write('{"format": 1, "next_handle": 2, "badge": null, "pending": [{"handle": 1, '
                '"due": "2026-01-01T08:00:00Z", "alert": "%s", "badge": 1, "sound": '
                '"alarm.caf", "data": null}], "delivered": []}\n' % ("A" * (3 << 20)))


def notifications_too_many(r):
    # Written by hand or by another device: one more pending than a device keeps, and a badge.
    r.user_database()
    record = ('{"handle": %d, "due": "2026-03-02T09:00:00Z", "alert": "Ora Terapia!", '
              '"badge": 1, "sound": "alarm.caf", "data": {"scene": "info"}}')
    with open(r.notifications, "w") as f:
        f.write('{"format": 1, "next_handle": 66, "badge": 3, "pending": [')
        f.write(", ".join(record % i for i in range(1, 66)))
        f.write('], "delivered": []}\n')


def settings_text(text):
    def prepare(r):
        r.user_database()
        with open(r.settings, "w") as f:
            f.write(text)
    return prepare


def settings_missing(r):
    r.user_database()
    os.remove(r.settings)


def shipped_settings(**changes):
    import json
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "config",
                           "settings.json")) as f:
        values = json.load(f)
    values.update(changes)
    for k in [k for k, v in values.items() if v is None]:
        del values[k]
    return json.dumps(values)


def font_missing(r):
    r.user_database()
    r.unshare("assets")
    fonts = r.unshare("assets/fonts")
    os.remove(os.path.join(fonts, "DejaVuSans-Bold.ttf"))


def question_picture_missing(r):
    r.user_database()
    assets = r.unshare("assets")
    for name in os.listdir(assets):
        if name.startswith("dom_3"):
            os.remove(os.path.join(assets, name))


def documents_unwritable(r):
    # The folder exists, holds nothing, and refuses every new file.
    os.makedirs(r.documents)
    r.shim(path="/Documents/", open="EACCES")


def db_read_only(r):
    r.user_database()
    with open(os.path.join(r.documents, "diario.txt"), "w") as f:
        f.write("the user's own file\n")
    r.shim(path="/Documents/", open="EROFS")


def db_read_only_first_start(r):
    os.makedirs(r.documents)
    shutil.copyfile(os.path.join(r.resources, "memo2.sqlite"), r.db)
    r.shim(path="/Documents/", open="EROFS")


def disk_full_acceptance(r):
    os.makedirs(r.documents)
    shutil.copyfile(os.path.join(r.resources, "memo2.sqlite"), r.db)
    r.shim(path="memo2.sqlite", write="ENOSPC", arm="fault-arm")


def disk_full_result(r):
    r.user_database()
    r.shim(path="memo2.sqlite", write="ENOSPC", arm="fault-arm")


def disk_full_reminders(r):
    r.user_database()
    r.launch("expect-pending 3\n")  # the reminders stored as a sound device keeps them
    r.shim(path="notifications.json", write="ENOSPC")


KEPT = "(simulator: notifications are kept in memory for this run only: "
RESULT = ('tap text="Autovaluta"\n' + "tap dom_1B\ntap avanti\nwait-idle\n" * 4 +
          'shot fault-arm.png\ntap image="assets/NO.png"\nwait-idle\nexpect-screen zona\n'
          'expect-image zona "assets/zona_rossa@3.jpg"\n'
          'expect-console "Impossibile memorizzare il risultato del test"\nexpect-no-alert\n')
ACCEPT = "drag informativa 0 -1500\ntap Checkbox\ntap privacy\n"
KEY = "45fc6e993c590c519075d3a7b4e4479c"

CASES = [
    dict(name="database truncated", prepare=db_truncated,
         script='expect-alert "%s" "%s"\ndismiss\nexpect-visible informativa\n' % (ATTENZIONE,
                                                                                    DAMAGED),
         keep={ASIDE: "Documents/memo2.sqlite"}),
    dict(name="database a folder", prepare=db_folder,
         script='expect-alert "%s" "%s"\ndismiss\n%sexpect-screen info\n' % (ATTENZIONE, DAMAGED,
                                                                              ACCEPT),
         keep={ASIDE: "Documents/memo2.sqlite"}),
    dict(name="database of another schema", prepare=db_other_schema,
         script='expect-alert "%s" "%s"\ndismiss\n' % (ATTENZIONE, DAMAGED),
         keep={ASIDE: "Documents/memo2.sqlite"}),
    dict(name="database with NULLs", prepare=db_nulls,
         script="expect-no-alert\nexpect-screen info\nexpect-pending 3\nrestart\n" + ACCEPTED_HOME,
         rows=["Documents/memo2.sqlite"]),
    dict(name="database with huge texts", prepare=db_huge_texts,
         script="expect-no-alert\nexpect-screen info\nrestart\nexpect-screen info\n",
         rows=["Documents/memo2.sqlite"]),
    dict(name="database with hours that are no hours", prepare=db_odd_hours,
         script=ACCEPTED_HOME + "restart\n" + ACCEPTED_HOME,
         rows=["Documents/memo2.sqlite"]),
    dict(name="database read-only", prepare=db_read_only,
         script=ACCEPTED_HOME + "restart\n" + ACCEPTED_HOME, stderr=["io-fault: open refused"],
         keep={"Documents/memo2.sqlite": "=", "Documents/diario.txt": "="}),
    dict(name="database read-only at the first start", prepare=db_read_only_first_start,
         script=ACCEPT + 'expect-alert "%s" "%s"\ndismiss\nexpect-screen info\n' % (
             ATTENZIONE, NOTHING_STORED),
         stderr=["io-fault: open refused"], keep={"Documents/memo2.sqlite": "="}),
    dict(name="documents folder unwritable", prepare=documents_unwritable,
         script='expect-alert "%s" "%s"\ndismiss\n%sexpect-screen info\n' % (
             ATTENZIONE, NOTHING_STORED, ACCEPT),
         stderr=["io-fault: change refused"], missing=["Documents/memo2.sqlite"]),
    dict(name="disk full while the acceptance is stored", prepare=disk_full_acceptance,
         script="shot fault-arm.png\n" + ACCEPT +
                'expect-alert "%s" "%s"\ndismiss\nexpect-screen info\n' % (ATTENZIONE,
                                                                          NOTHING_STORED),
         stderr=["io-fault: write refused"],
         keep={"Documents/memo2.sqlite": "="}),
    dict(name="disk full while a result is stored", prepare=disk_full_result,
         script=RESULT + 'tap text="Info page"\nwait-idle\nexpect-screen info\n',
         stderr=["io-fault: write refused"], keep={"Documents/memo2.sqlite": "="}),
    dict(name="disk full while the reminders are stored", prepare=disk_full_reminders,
         script='expect-console "(simulator: notifications are kept in memory for this run '
                'only: cannot write notifications.json: No space left on device)"\n'
                "expect-pending 3\ntap cover\nwait 400\ndouble-tap pagina\nwait 400\n"
                "expect-screen info\nexpect-pending 3\nrestart\nexpect-pending 3\n",
         stderr=["io-fault: write refused"],
         keep={"notifications.json": "="}),
    dict(name="notification store binary", prepare=notifications_binary,
         script=ACCEPTED_HOME + 'expect-console "%snotifications.json is damaged)"\n' % KEPT,
         keep={"notifications.json": "="}),
    dict(name="notification store huge", prepare=notifications_huge,
         script=ACCEPTED_HOME + 'expect-console "%scannot read notifications.json: larger than '
                '4194304 bytes)"\n' % KEPT, keep={"notifications.json": "="}),
    dict(name="notification store with a huge text", prepare=notifications_huge_text,
         script=ACCEPTED_HOME + 'expect-console "%snotifications.json is damaged)"\n' % KEPT,
         keep={"notifications.json": "="}),
    # Neither cut down to the 64 soonest (the next store would drop the rest for good) nor
    # written over: the reminders armed in this run live in memory, and a restart reads the same.
    dict(name="notification store with more pending than a device keeps",
         prepare=notifications_too_many,
         script=ACCEPTED_HOME + 'expect-console "%snotifications.json is damaged: 65 pending '
                'notifications, more than the 64 a device keeps)"\nrestart\n'
                % KEPT + ACCEPTED_HOME,
         keep={"notifications.json": "="}),
    dict(name="settings malformed", prepare=settings_text('{"push_app_id": "5b0c7d2e'),
         script="expect-screen none\n", exit=2, rows=["Documents/memo2.sqlite"]),
    dict(name="settings missing", prepare=settings_missing,
         script="expect-screen none\n", exit=2, rows=["Documents/memo2.sqlite"]),
    dict(name="settings of the wrong types",
         prepare=settings_text(shipped_settings(push_sender_id=418236590127,
                                                url_servizio_pollini=["http://127.0.0.1:8095"])),
         script="expect-screen none\n", exit=2, stderr=["push_sender_id"]),
    dict(name="settings with a very long value",
         prepare=settings_text(shipped_settings(chiave_servizio_pollini=KEY * 1500)),
         script="expect-screen none\n", exit=2, stderr=["chiave_servizio_pollini"]),
    dict(name="settings file too long",
         prepare=settings_text(shipped_settings(altro="x" * 70000)),
         script="expect-screen none\n", exit=2),
    # The shipped font missing: said once, and the system's copy of it draws the texts.
    dict(name="font missing", prepare=font_missing,
         script="expect-console \"(simulator: broken installation: the font "
                "assets/fonts/DejaVuSans-Bold.ttf is missing; the system's copy draws the texts)\"\n" +
                ACCEPTED_HOME + 'tap text="Autovaluta"\nexpect-image domanda "assets/dom_1@2.jpg"\n', rows=["Documents/memo2.sqlite"]),
    dict(name="question picture missing", prepare=question_picture_missing,
         script='tap text="Autovaluta"\n' + "tap dom_1A\ntap avanti\nwait-idle\n" * 2 +
                'expect-console "(simulator: broken installation: the picture '
                'assets/dom_3@2.jpg cannot be read (no such file))"\ntap dom_1A\ntap avanti\n'
                'wait-idle\nexpect-image domanda "assets/dom_4@2.jpg"\n',
         rows=["Documents/memo2.sqlite"]),
]


def shim_library(work):
    out = os.path.join(work, "io_fault_shim.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O1", "-o", out,
                    os.path.join(HERE, "io_fault_shim.c"), "-ldl"], check=True)
    return out


def snapshot(r, case):
    kept = {}
    for after, before in case.get("keep", {}).items():
        kept[after] = r.digest(after if before == "=" else before)
    rows = {relative: r.rows(relative) for relative in case.get("rows", [])}
    return kept, rows


def run_case(app, case, work, shim, verbose):
    r = Run(os.path.join(work, re.sub(r"\W+", "-", case["name"])), app)
    case["prepare"](r)
    kept, rows = snapshot(r, case)
    script = os.path.join(r.root, "case.script")
    with open(script, "w") as f:
        f.write(case["script"])
    env = dict(os.environ)
    if r.env:
        env.update(r.env)
        env["LD_PRELOAD"] = shim
        # The sanitizer's runtime is then not the first library; it works all the same.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    run = subprocess.run(r.command(script), cwd=r.root, capture_output=True, env=env, timeout=120)
    out = run.stdout.decode("utf-8", "replace")
    err = run.stderr.decode("utf-8", "replace")
    problems = []
    if SANITIZER_REPORTS.search(out + err):
        problems.append("a sanitizer reported a fault")
    if run.returncode != case.get("exit", 0):
        problems.append("exit status %d, expected %d" % (run.returncode, case.get("exit", 0)))
    for text in case.get("stderr", []):
        if text not in err:
            problems.append("no %r in the error output" % text)
    if KEY in out or KEY in err:
        problems.append("the output holds the pollen service key")
    for relative, digest in kept.items():
        try:
            now = r.digest(relative)
        except OSError as e:
            now = "missing (%s)" % e
        if now != digest:
            problems.append("%s does not hold what the user had there" % relative)
    for relative, before in rows.items():
        try:
            now = r.rows(relative)
        except sqlite3.Error as e:
            now = "unreadable (%s)" % e
        if now != before:
            problems.append("the rows of %s changed" % relative)
    for relative in case.get("missing", []):
        if os.path.exists(os.path.join(r.data, relative)):
            problems.append("%s exists" % relative)
    if problems or verbose:
        print("--- %s: exit %d\n%s%s" % (case["name"], run.returncode, out[-3000:], err[-3000:]))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--only")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    app = os.path.abspath(args.app)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="respirello-faults-") as work:
        shim = shim_library(work)
        for case in CASES:
            if args.only and args.only not in case["name"]:
                continue
            problems = run_case(app, case, work, shim, args.verbose)
            print("%s: %s" % ("FAIL" if problems else "ok", case["name"]))
            for p in problems:
                print("    " + p)
            failures += bool(problems)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
