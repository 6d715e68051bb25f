"""The layer check, fed small trees: a wrong-way include fails it, a right-way one passes."""

import importlib.util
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
    "platform/core/io/file.cpp": '#include "../clock.h"\n',
    "platform/device/profile.h": "",
    "platform/display/node.h": '#include "platform/core/clock.h"\n#include "platform/device/profile.h"\n',
    "platform/widget/button.h": '#include "platform/display/node.h"\n',
    "platform/scene/scenes.h": '#include "platform/display/node.h"\n',
    "platform/notify/banner.h": '#include "platform/display/node.h"\n',
    "platform/net/http.h": '#include "platform/core/clock.h"\n',
    "platform/audio/audio.h": "",
    "platform/backend/painter.h": '#include "platform/display/node.h"\n',
    "platform/runtime.h": ('#include "platform/scene/scenes.h"\n#include "platform/widget/button.h"\n'
                           '#include "platform/net/http.h"\n#include "platform/audio/audio.h"\n'),
    "platform/runtime.cpp": '#include "runtime.h"\n',
    "platform/host.h": '#include "platform/runtime.h"\n#include "platform/backend/painter.h"\n',
    "platform/automation/commands/keys.cpp": '#include "platform/host.h"\n#include "../driver.h"\n',
    "platform/automation/driver.h": '#include "platform/host.h"\n',
    "data/database.h": '#include "platform/core/clock.h"\n',
    "appkit/context.h": '#include "data/database.h"\n#include "platform/core/clock.h"\n',
    "reminders/reminders.h": '#include "appkit/context.h"\n',
    "reminders/payloads.h": "",
    "pollen/pollen.h": '#include "appkit/context.h"\n',
    "selftest/result.cpp": '#include "appkit/context.h"\n',
    "simulator/shortcuts.h": '#include "platform/core/clock.h"\n',
    "app/main.cpp": ('#include "reminders/reminders.h"\n#include "selftest/result.cpp"\n'
                     '#include "simulator/shortcuts.h"\n#include "pollen/pollen.h"\n'
                     '#include "platform/automation/driver.h"\n'),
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
    def assert_each_fails(self, cases):
        """Each (file added, its text, what the failure names) fails the check, naming that."""
        for rel, text, named in cases:
            with self.subTest(rel=rel):
                rc, err, stamped = run_check({rel: text})
                self.assertEqual(rc, 1, err)
                self.assertIn(named, err)
                self.assertFalse(stamped)

    def test_right_way_tree_passes(self):
        rc, err, stamped = run_check({})
        self.assertEqual(rc, 0, err)
        self.assertTrue(stamped)

    def test_wrong_way_includes_fail(self):
        cases = [
            # (file added, its text, what the failure names)
            ("reminders/bad.h", '#include "app/main.cpp"\n', "reminders/bad.h:1: reminders/ includes app/main.cpp"),
            ("platform/core/bad.cpp", '\n#include "appkit/context.h"\n', "platform/core/bad.cpp:2: platform/core/ includes appkit/context.h"),
            ("platform/core/deep/bad.cpp", '#include "../../../data/database.h"\n', "platform/core/ includes data/database.h"),
            ("platform/runtime.cpp", '#include "../app/main.cpp"\n', "platform/runtime.* includes app/main.cpp"),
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
        self.assert_each_fails(cases)

    def test_includes_back_up_inside_the_platform_fail(self):
        cases = [
            # (file added, its text, what the failure names)
            ("platform/core/bad.h", '#include "platform/display/node.h"\n', "platform/core/bad.h:1: platform/core/ includes platform/display/node.h"),
            ("platform/device/bad.h", '#include "platform/display/node.h"\n', "platform/device/ includes platform/display/node.h"),
            ("platform/display/bad.cpp", '#include "../widget/button.h"\n', "platform/display/ includes platform/widget/button.h"),
            ("platform/widget/across.cpp", '#include "platform/scene/scenes.h"\n', "platform/widget/ includes platform/scene/scenes.h"),
            ("platform/net/bad.cpp", '#include "platform/display/node.h"\n', "platform/net/ includes platform/display/node.h"),
            ("platform/audio/bad.cpp", '#include "platform/backend/painter.h"\n', "platform/audio/ includes platform/backend/painter.h"),
            ("platform/backend/bad.cpp", '#include "platform/runtime.h"\n', "platform/backend/ includes platform/runtime.h"),
            ("platform/runtime.h", '#include "platform/backend/painter.h"\n', "platform/runtime.h:1: platform/runtime.* includes platform/backend/painter.h"),
            ("platform/runtime.cpp", '#include "host.h"\n', "platform/runtime.* includes platform/host.h"),
            ("platform/host.h", '#include "platform/automation/driver.h"\n', "platform/host.* includes platform/automation/driver.h"),
            ("platform/notify/bad.cpp", '#include <platform/automation/driver.h>\n', "platform/notify/ includes platform/automation/driver.h"),
            # a file or folder of the platform that no row names is checked against nothing
            ("platform/newroom/x.cpp", "", "the folder platform/newroom/ has no row"),
            ("platform/stray.cpp", "", "the file platform/stray.cpp has no row"),
            ("platform/runtime_extra.h", "", "the file platform/runtime_extra.h has no row"),
        ]
        self.assert_each_fails(cases)

    def test_the_table_names_only_its_own_layers_and_runs_one_way(self):
        # A misspelt rule would allow nothing it meant to; a circle of rows would let an include
        # run back up without failing.
        spec = importlib.util.spec_from_file_location("check_layers", CHECK)
        table = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(table)
        rows = table.ALLOWED

        def under(rule):
            return [name for name in rows if name == rule or name.startswith(rule + "/")]

        for layer, rules in rows.items():
            for rule in rules:
                with self.subTest(layer=layer, rule=rule):
                    self.assertTrue(under(rule) or os.path.splitext(rule)[1],
                                    f"{layer}: {rule} names no layer")
        below = {layer: {n for rule in rules for n in under(rule)} - {layer}
                 for layer, rules in rows.items()}
        done, path = set(), []

        def visit(layer):
            if layer in path:
                circle = path[path.index(layer):] + [layer]
                self.fail("a circle of rows: " + " -> ".join(circle))
            if layer in done:
                return
            path.append(layer)
            for other in sorted(below[layer]):
                visit(other)
            path.pop()
            done.add(layer)

        for layer in sorted(rows):
            visit(layer)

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
