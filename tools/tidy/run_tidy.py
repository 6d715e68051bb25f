#!/usr/bin/env python3
"""Runs clang-tidy with the repository's .clang-tidy on every C++ source of a build's compile
commands, in parallel, and fails on any warning.

A source whose check came out clean is remembered in a cache outside the clone, under a key made
of everything its result depends on: the clang-tidy version, the configuration, the compile
command and the bytes of every file of the repository the compiler read for it (the build's own
dependency records, from Ninja). A later run checks again only what changed, so a warm run costs
seconds; a source with a finding is never remembered.

usage: run_tidy.py BUILD_DIR [--jobs N] [--cache DIR] [--all]
  --all   check every source again, cache or not (the cache is still written)
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The folders whose sources are checked: the shipped code, its tools, the tests and benchmarks.
CHECKED = ("app", "appkit", "data", "platform", "pollen", "reminders", "selftest", "service",
           "simulator", "tools", "tests", "bench")
TIDY = os.environ.get("CLANG_TIDY", "clang-tidy")
USAGE = __doc__.strip().splitlines()[-2]


def ninja_deps(build):
    """Each object file's inputs as the compiler recorded them: {object path: [files]}."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                         check=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if line and not line[0].isspace():
            current = os.path.normpath(os.path.join(build, line.split(":")[0]))
            deps[current] = []
        elif line.strip() and current:
            deps[current].append(line.strip())
    return deps


def object_of(entry):
    args = shlex.split(entry["command"])
    if "-o" not in args:
        return None
    return os.path.normpath(os.path.join(entry["directory"], args[args.index("-o") + 1]))


def key_of(entry, inputs, version, config, build):
    """The same in every clone of the same code: paths count from the clone's root."""
    h = hashlib.sha256()
    command = entry["command"].replace(os.path.abspath(build), "BUILD").replace(ROOT, "ROOT")
    for part in (version, config, command):
        h.update(part.encode())
        h.update(b"\0")
    for path in sorted(set(inputs + [entry["file"]])):
        full = os.path.abspath(os.path.join(entry["directory"], path))
        if full.startswith(os.path.abspath(build) + os.sep):
            h.update(("BUILD/" + os.path.relpath(full, build)).encode())
        elif full.startswith(ROOT + os.sep):
            h.update(os.path.relpath(full, ROOT).encode())
        else:
            continue  # system headers change with the system's packages, not with this code
        try:
            with open(full, "rb") as f:
                h.update(hashlib.sha256(f.read()).digest())
        except OSError:
            h.update(b"missing")
    return h.hexdigest()


def check(entry, build):
    run = subprocess.run([TIDY, "-p", build, "--quiet", "--warnings-as-errors=*", entry["file"]],
                         capture_output=True, text=True)
    findings = [l for l in (run.stdout + run.stderr).splitlines()
                if re.search(r": (warning|error): ", l)]
    return run.returncode == 0 and not findings, run.stdout + run.stderr


def main(argv):
    if not argv or argv[0].startswith("-"):
        print(USAGE, file=sys.stderr)
        return 2
    build, jobs, again = argv[0], os.cpu_count() or 2, False
    cache = os.path.join(os.path.expanduser("~"), ".cache", "respirello", "tidy")
    rest = argv[1:]
    while rest:
        flag = rest.pop(0)
        if flag == "--all":
            again = True
        elif flag in ("--jobs", "--cache") and rest:
            value = rest.pop(0)
            if flag == "--jobs":
                jobs = max(1, int(value))
            else:
                cache = value
        else:
            print(USAGE, file=sys.stderr)
            return 2
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    with open(os.path.join(ROOT, ".clang-tidy")) as f:
        config = f.read()
    version = subprocess.run([TIDY, "--version"], capture_output=True, text=True).stdout
    deps = ninja_deps(build)
    os.makedirs(cache, exist_ok=True)

    todo, remembered = [], 0
    for entry in entries:
        rel = os.path.relpath(entry["file"], ROOT)
        if rel.startswith("..") or rel.split(os.sep)[0] not in CHECKED:
            continue
        if not rel.endswith((".cpp", ".cc")):
            continue
        key = key_of(entry, deps.get(object_of(entry), []), version, config, build)
        if not again and os.path.exists(os.path.join(cache, key)):
            remembered += 1
            continue
        todo.append((entry, key))

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(check, entry, build): (entry, key) for entry, key in todo}
        for future in concurrent.futures.as_completed(futures):
            entry, key = futures[future]
            clean, output = future.result()
            if clean:
                open(os.path.join(cache, key), "w").close()
            else:
                failed.append(os.path.relpath(entry["file"], ROOT))
                sys.stdout.write(output)
    print(f"clang-tidy: {len(todo)} checked, {remembered} unchanged since a clean check, "
          f"{len(failed)} with findings")
    for path in sorted(failed):
        print(f"  {path}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
