#!/usr/bin/python3
"""Checks run_scenario.py itself against a stand-in app: a script expected to fail cannot hide a
sanitizer's report, and "#! stderr" checks what the failure said."""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_scenario.py")


class Runner(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        # The runner links the app's resources from the folder the app lies in.
        os.makedirs(os.path.join(self.dir.name, "assets"))
        open(os.path.join(self.dir.name, "memo2.sqlite"), "wb").close()

    def tearDown(self):
        self.dir.cleanup()

    def run_with(self, app_stderr, app_exit, directives):
        app = os.path.join(self.dir.name, "app")
        with open(app, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' '%s' >&2\nexit %d\n" % (app_stderr, app_exit))
        os.chmod(app, os.stat(app).st_mode | stat.S_IEXEC)
        script = os.path.join(self.dir.name, "s.script")
        with open(script, "w") as f:
            f.write("".join("#! %s\n" % d for d in directives) + "wait 0\n")
        return subprocess.run([sys.executable, RUNNER, "--app", app, "--script", script],
                              capture_output=True, text=True)

    def test_a_sanitizer_report_fails_an_expected_failure(self):
        for report in ("t.cpp:3:5: runtime error: signed integer overflow",
                       "==1==ERROR: AddressSanitizer: heap-use-after-free",
                       "==1==ERROR: LeakSanitizer: detected memory leaks",
                       "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior t.cpp:3:5"):
            with self.subTest(report=report):
                run = self.run_with(report, 1, ["exit 1"])
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("a sanitizer reported a fault", run.stderr)

    def test_an_expected_failure_passes_and_its_message_is_checked(self):
        said = "s.script:1: expected screen info, found none"
        self.assertEqual(self.run_with(said, 1, ["exit 1", "stderr " + said]).returncode, 0)
        run = self.run_with(said, 1, ["exit 1", "stderr found home"])
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("expected 'found home' in the error output", run.stderr)

    def test_the_exit_status_still_counts(self):
        run = self.run_with("", 0, ["exit 1"])
        self.assertIn("the app exited with 0, expected 1", run.stderr)


if __name__ == "__main__":
    unittest.main()
