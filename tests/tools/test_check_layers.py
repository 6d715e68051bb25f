"""The layer check, fed small trees: a wrong-way include fails it, a right-way one passes."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "layers",
                     "check_layers.py")

# A tree in which every include runs the right way: each case below adds one file to it.
BASE = {
    "platform/core/clock.h": '#include <SDL.h>\n#include "platform/core/other.h"\n',
    "platform/core/other.h": "",
    "data/database.h": '#include "platform/core/clock.h"\n',
    "appkit/context.h": '#include "data/database.h"\n#include "platform/core/clock.h"\n',
    "reminders/reminders.h": '#include "appkit/context.h"\n',
    "reminders/payloads.h": "",
    "pollen/pollen.h": '#include "appkit/context.h"\n',
    "selftest/result.cpp": '#include "appkit/context.h"\n',
    "simulator/shortcuts.h": '#include "platform/core/clock.h"\n',
    "app/main.cpp": ('#include "reminders/reminders.h"\n#include "selftest/result.cpp"\n'
                     '#include "simulator/shortcuts.h"\n#include "pollen/pollen.h"\n'),
    "tests/unit/any_test.cpp": '#include "app/main.cpp"\n',
    "build-asan/CMakeCache.txt": "",
    "build-asan/generated.cpp": '#include "app/main.cpp"\n',
}


def run_check(extra, options=()):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**BASE, **extra}.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        stamp = os.path.join(root, "stamp")
        done = subprocess.run([sys.executable, CHECK, root, "--stamp", stamp,
                               *(o.replace("ROOT", root) for o in options)],
                              capture_output=True, text=True)
        return done.returncode, done.stderr, os.path.exists(stamp)


class LayerCheck(unittest.TestCase):
    def test_right_way_tree_passes(self):
        rc, err, stamped = run_check({})
        self.assertEqual(rc, 0, err)
        self.assertTrue(stamped)

    def test_wrong_way_includes_fail(self):
        cases = [
            # (file added, its text, what the failure names)
            ("reminders/bad.h", '#include "app/main.cpp"\n', "reminders/bad.h:1: reminders/ includes app/main.cpp"),
            ("platform/bad.cpp", '\n#include "appkit/context.h"\n', "platform/bad.cpp:2: platform/ includes appkit/context.h"),
            ("platform/deep/bad.cpp", '#include "../../data/database.h"\n', "platform/ includes data/database.h"),
            ("data/bad.cpp", '#include <appkit/context.h>\n', "data/ includes appkit/context.h"),
            ("appkit/bad.h", '#  include "reminders/reminders.h"\n', "appkit/ includes reminders/reminders.h"),
            ("reminders/across.h", '#include "pollen/pollen.h"\n', "reminders/ includes pollen/pollen.h"),
            ("pollen/across.h", '#include "selftest/result.cpp"\n', "pollen/ includes selftest/result.cpp"),
            ("selftest/insides.cpp", '#include "reminders/payloads.h"\n', "selftest/ includes reminders/payloads.h"),
            ("simulator/bad.cpp", '#include "app/main.cpp"\n', "simulator/ includes app/main.cpp"),
            ("service/bad.cpp", '#include "platform/core/clock.h"\n', "service/ includes platform/core/clock.h"),
            ("app/bad.cpp", '#include "tests/unit/any_test.cpp"\n', "app/ includes tests/unit/any_test.cpp"),
            ("newfolder/x.cpp", "", "the folder newfolder/ has no row"),
        ]
        for rel, text, named in cases:
            with self.subTest(rel=rel):
                rc, err, stamped = run_check({rel: text})
                self.assertEqual(rc, 1, err)
                self.assertIn(named, err)
                self.assertFalse(stamped)

    def test_build_folders_of_any_name_are_left_out(self):
        wrong = '#include "app/main.cpp"\n'
        cases = [
            # (files added, options): a build folder's generated code is not the product's
            ({"b/CMakeCache.txt": "", "b/gen/x.cpp": wrong}, ()),
            ({"out/CMakeFiles/CompilerIdC/id.c": wrong}, ()),
            ({"Release x64/gen.cpp": wrong}, ("--skip", "ROOT/Release x64")),
            ({"obj/gen.cpp": wrong}, ("--skip", "ROOT/obj/")),
        ]
        for files, options in cases:
            with self.subTest(files=sorted(files)):
                rc, err, stamped = run_check(files, options)
                self.assertEqual(rc, 0, err)
                self.assertTrue(stamped)

    def test_a_folder_is_not_a_build_folder_by_its_name(self):
        # Neither build- in a name nor CMake's marks deeper down hide code from the check.
        cases = [
            {"build-tools/x.cpp": ""},
            {"app/gen/CMakeCache.txt": "", "app/gen/more.cpp": '#include "tests/unit/any_test.cpp"\n'},
        ]
        for files in cases:
            with self.subTest(files=sorted(files)):
                rc, err, stamped = run_check(files)
                self.assertEqual(rc, 1, err)
                self.assertFalse(stamped)

    def test_bad_arguments_are_refused(self):
        for args in (["/nonexistent-tree"], [".", "--skip"], [".", "--stamp"]):
            with self.subTest(args=args):
                done = subprocess.run([sys.executable, CHECK, *args], capture_output=True)
                self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    unittest.main()
