#!/usr/bin/env python3
"""Checks that every include of the project's C++ code runs down the layers, never up or across.

Each top folder of the source tree is a layer; ALLOWED names what its files may include besides
their own folder: another layer whole, or one header of it. A folder holding C or C++ code that the
table does not name fails too, so no new folder escapes the check. Includes are resolved as the
compiler does for the project's own headers: a quoted one first beside the including file, then
from the source root; what resolves outside the tree (SDL, the standard library) is not looked at.

Build folders inside the tree are not looked at, whatever their name: a top folder holding what
CMake writes into every build folder (CMakeCache.txt, CMakeFiles/), or one named with --skip.

Usage: check_layers.py ROOT [--stamp FILE] [--skip FOLDER]. Exits 1 and names every wrong include
when one exists.
"""

import os
import re
import sys

# What each layer may include besides itself. Features (selftest, reminders, pollen) stand on the
# app kit and include no other feature, except the result screen's use of the reminders' public
# operations.
ALLOWED = {
    "platform": [],
    "service": [],
    "data": ["platform"],
    "simulator": ["platform"],
    "appkit": ["data", "platform"],
    "reminders": ["appkit", "data", "platform"],
    "pollen": ["appkit", "data", "platform"],
    "selftest": ["appkit", "data", "platform"],
    "app": ["appkit", "data", "platform", "reminders", "selftest", "pollen", "simulator"],
    "tools": ["data", "platform"],
}
# Folders that may include anything: they stand outside the product.
UNCHECKED = {"tests", "bench"}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


# What CMake writes at the top of every build folder, from the first moment of its configuration.
BUILD_FOLDER_MARKS = ("CMakeCache.txt", "CMakeFiles")


def is_build_folder(path, skipped):
    return (os.path.realpath(path) in skipped
            or any(os.path.exists(os.path.join(path, mark)) for mark in BUILD_FOLDER_MARKS))


def source_files(root, skipped=frozenset()):
    """Every C or C++ file of the tree, skipping hidden folders and build folders."""
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = sorted(
            d for d in dirnames
            if not d.startswith(".")
            and not (rel == "." and is_build_folder(os.path.join(dirpath, d), skipped))
        )
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def top_folder(root, path):
    rel = os.path.relpath(path, root)
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 and parts[0] != ".." else None


def resolve(root, including, quote, target):
    """The file of the tree an include names, or None when it names none."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(including), target))
    candidates.append(os.path.join(root, target))
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(c):
            return c
    return None


def allowed(root, layer, included):
    """Whether a file of layer may include the file included."""
    other = top_folder(root, included)
    if other == layer:
        return True
    rel = os.path.relpath(included, root).replace(os.sep, "/")
    return any(rule == other or rule == rel for rule in ALLOWED[layer])


def check(root, skipped=()):
    """The wrong includes of the tree, one line each: FILE:LINE: what is wrong."""
    root = os.path.abspath(root)
    skipped = frozenset(os.path.realpath(s) for s in skipped)
    problems = []
    unknown = set()
    for path in source_files(root, skipped):
        layer = top_folder(root, path)
        if layer is None or layer in UNCHECKED:
            continue
        rel = os.path.relpath(path, root)
        if layer not in ALLOWED:
            if layer not in unknown:
                unknown.add(layer)
                problems.append(f"{rel}: the folder {layer}/ has no row in the layer table "
                                f"(tools/layers/check_layers.py)")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                included = resolve(root, path, m.group(1), m.group(2))
                if included is None:
                    continue
                if top_folder(root, included) is None:
                    problems.append(f"{rel}:{number}: includes {m.group(2)}, outside every layer")
                elif not allowed(root, layer, included):
                    target = os.path.relpath(included, root).replace(os.sep, "/")
                    may = ", ".join(ALLOWED[layer]) or "nothing of the app"
                    problems.append(f"{rel}:{number}: {layer}/ includes {target}; "
                                    f"{layer}/ may include {may}")
    return problems


USAGE = "usage: check_layers.py ROOT [--stamp FILE] [--skip FOLDER]"


def main(argv):
    args = argv[1:]
    stamp = None
    skipped = []
    for flag in ("--stamp", "--skip"):
        while flag in args:
            i = args.index(flag)
            if i + 1 >= len(args):
                print(f"check_layers.py: {flag} needs a value", file=sys.stderr)
                return 2
            if flag == "--stamp":
                stamp = args[i + 1]
            else:
                skipped.append(args[i + 1])
            del args[i:i + 2]
    if len(args) != 1 or not os.path.isdir(args[0]):
        print(USAGE, file=sys.stderr)
        return 2
    problems = check(args[0], skipped)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check_layers.py: {len(problems)} include(s) against the layers", file=sys.stderr)
        return 1
    if stamp:
        with open(stamp, "w") as f:
            f.write("layers checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
