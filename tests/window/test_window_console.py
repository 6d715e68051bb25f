#!/usr/bin/python3
"""The simulator window's console, under a virtual X server: a start and a quit print the app's
own lines only, whatever the machine's sound devices (on a machine without a sound card the audio
libraries tried on the way print errors of their own unless the app keeps them quiet).

    test_window_console.py --app build/respirello
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

SANITIZER_REPORTS = re.compile(r"runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer")
# Lines no line of the app's begins with: what libraries print on their own.
FOREIGN = re.compile(r"^(ALSA lib |Expression '|PaAlsa|jack server|Cannot connect to server)",
                     re.MULTILINE)
APP = None


class WindowConsole(unittest.TestCase):
    def run_window(self, script_text):
        with tempfile.TemporaryDirectory() as root:
            script = os.path.join(root, "start.script")
            with open(script, "w") as f:
                f.write(script_text)
            # The virtual display's GL driver (llvmpipe) starts a rendering thread per core; clang
            # 14's leak checker now and then crashes at exit while it scans their thread-local
            # storage ("Tracer caught signal 11"). Without worker threads it draws the same frames.
            env = dict(os.environ, LP_NUM_THREADS="0")
            done = subprocess.run(
                ["xvfb-run", "-a", APP, "--data-dir", os.path.join(root, "device"),
                 "--script", script],
                capture_output=True, text=True, timeout=120, env=env)
        return done.returncode, done.stdout + done.stderr

    def test_a_start_prints_only_the_apps_lines(self):
        rc, console = self.run_window("wait-idle\nexpect-screen none\nexpect-visible informativa\nquit\n")
        self.assertIsNone(SANITIZER_REPORTS.search(console), console)
        self.assertEqual(rc, 0, console)
        self.assertIsNone(FOREIGN.search(console), console)
        # The app's own lines are there: the display's size as start-up prints it.
        self.assertIn("Altezza : 1136", console)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    options, rest = parser.parse_known_args()
    APP = options.app
    unittest.main(argv=[sys.argv[0], *rest])
