#!/usr/bin/env python3
"""Checks that every include of the project's C++ code runs down the layers, never up or across.

Each top folder of the source tree is a layer, and so is each inner folder of a top folder whose
rows are nested (platform/core, platform/display, ...): there, a file beside the inner folders is
a layer by its name without the extension (platform/runtime for platform/runtime.h and .cpp), and
a file or inner folder that no row names fails, as a top folder does. ALLOWED names what a layer's
files may include besides their own layer: another layer whole, every nested layer of a top folder
("platform"), or one file of a layer. A folder holding C or C++ code that the table does not name
fails too, so no new folder escapes the check. Includes are resolved as the compiler does for the
project's own headers: a quoted one first beside the including file, then from the source root;
what resolves outside the tree (SDL, the standard library) is not looked at.

Build folders inside the tree are not looked at, whatever their name: a top folder holding what
CMake writes into every build folder (CMakeCache.txt, CMakeFiles/), or one named with --skip.

Usage: check_layers.py ROOT [--stamp FILE] [--skip FOLDER]. Exits 1 and names every wrong include
when one exists.
"""

import os
import re
import sys

# The platform's layers, from the ground up: each stands on the rows it names and on nothing above
# it. The core (event loop, clocks, files) and the device profiles stand on nothing; the display tree
# on both; screens and widgets on the display; the services beside them (HTTP, notifications,
# position, sounds) on the core and, where they draw, the display; the backends (SDL, fonts,
# pictures) on the display; a launch's runtime on everything but the backends, the host on the
# runtime and the backends, and the script driver on the host, so nothing of the platform needs it.
UNDER_RUNTIME = ["platform/core", "platform/device", "platform/display", "platform/scene",
                 "platform/widget", "platform/net", "platform/notify", "platform/geo",
                 "platform/audio"]
PLATFORM = {
    "platform/core": [],
    "platform/device": [],
    "platform/display": ["platform/core", "platform/device"],
    "platform/scene": ["platform/core", "platform/display"],
    "platform/widget": ["platform/core", "platform/display"],
    "platform/net": ["platform/core"],
    "platform/notify": ["platform/core", "platform/display"],
    "platform/geo": ["platform/core", "platform/display"],
    "platform/audio": ["platform/core"],
    "platform/backend": ["platform/core", "platform/device", "platform/display"],
    "platform/runtime": UNDER_RUNTIME,
    "platform/host": UNDER_RUNTIME + ["platform/backend", "platform/runtime"],
    "platform/automation": ["platform"],
}
# What each layer may include besides itself. Features (selftest, reminders, pollen) stand on the
# app kit and include no other feature, except the result screen's use of the reminders' public
# operations.
ALLOWED = {
    **PLATFORM,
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


def relative(root, path):
    return os.path.relpath(path, root).replace(os.sep, "/")


def layer_of(rel):
    """The layer of a file (a path from the root): the longest row naming a folder that holds it,
    or naming the file by its name without the extension; None when no row does."""
    stem = os.path.splitext(rel)[0]
    found = None
    for name in ALLOWED:
        if (rel.startswith(name + "/") or stem == name) and len(name) > len(found or ""):
            found = name
    return found


def unknown_place(rel):
    """What of a file's path no row names: the folder (ending in /) or the file itself."""
    parts = rel.split("/")
    for n in range(1, len(parts) + 1):
        prefix = "/".join(parts[:n])
        if not any(name.startswith(prefix + "/") for name in ALLOWED):
            return prefix + "/" if n < len(parts) else prefix
    return rel


def shown(layer, rel):
    """How a message names a layer: as a folder, or as a file name with any extension."""
    return layer + "/" if rel.startswith(layer + "/") else layer + ".*"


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


def allowed(layer, rel):
    """Whether a file of layer may include the file rel (a path from the root)."""
    other = layer_of(rel)
    if other == layer:
        return True
    return any(rule == other or rule == rel
               or (other is not None and other.startswith(rule + "/"))
               for rule in ALLOWED[layer])


def check(root, skipped=()):
    """The wrong includes of the tree, one line each: FILE:LINE: what is wrong."""
    root = os.path.abspath(root)
    skipped = frozenset(os.path.realpath(s) for s in skipped)
    problems = []
    unknown = set()
    for path in source_files(root, skipped):
        top = top_folder(root, path)
        if top is None or top in UNCHECKED:
            continue
        rel = relative(root, path)
        layer = layer_of(rel)
        if layer is None:
            place = unknown_place(rel)
            if place not in unknown:
                unknown.add(place)
                what = "the folder" if place.endswith("/") else "the file"
                problems.append(f"{rel}: {what} {place} has no row in the layer table "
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
                elif not allowed(layer, relative(root, included)):
                    name = shown(layer, rel)
                    may = ", ".join(ALLOWED[layer]) or "no other layer"
                    problems.append(f"{rel}:{number}: {name} includes {relative(root, included)}; "
                                    f"{name} may include {may}")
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
