#!/usr/bin/env bash
# Sets up, checks the formatting of the project's C++ files, builds every test with clang's
# AddressSanitizer and UndefinedBehaviorSanitizer, its float and conversion checks and libFuzzer's
# coverage (into build-clang/), builds the project's default configuration in Release with GCC, tests
# included (into build/, which the run command uses too), and runs every test through CTest on both:
# the clang build (the fuzz harnesses included), then the optimised GCC build. The web build
# (scripts/web.sh: its libraries from the cache outside the clone, then build-web/) comes first, and
# the GCC build runs the scenario scripts against it too, under Node (CTest label web.scenario).
# Extra arguments go to both CTest runs: scripts/test.sh -R scenario.therapy
set -euo pipefail
cd "$(dirname "$0")/.."

# How many compilers and tests run at once: every core unless RESPIRELLO_JOBS says fewer (a
# machine shared by several builds runs out of memory long before it runs out of cores).
jobs="${RESPIRELLO_JOBS:-$(nproc)}"

scripts/setup.sh
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${sources[@]}"

# One sanitizer build holds every check: clang's sanitizers hold GCC's and the float and
# conversion checks GCC lacks, and its libFuzzer builds the harnesses on the same libraries.
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DRESPIRELLO_SANITIZE=ON -DRESPIRELLO_FUZZ=ON > /dev/null
cmake --build build-clang --parallel "$jobs"
# clang-tidy with the repository's .clang-tidy on every source of the clang build, failing on any
# finding. A source's clean result is remembered in ~/.cache/respirello/tidy under a key of all it
# depends on (the headers it read included, from Ninja's records), so a later run checks only what
# changed; the benchmarks are built here first so that their records are there too.
cmake --build build-clang --parallel "$jobs" --target benches
python3 tools/tidy/run_tidy.py build-clang --jobs "$jobs"
# GCC's warnings at -O3 on everything, tests included: the configuration a newcomer's plain
# `cmake -DCMAKE_BUILD_TYPE=Release` makes, and the one scripts/run.sh builds its app from, so a
# run after the tests builds nothing anew.
RESPIRELLO_JOBS="$jobs" scripts/web.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESPIRELLO_TESTS=ON \
    -DRESPIRELLO_WEB_APP="$PWD/build-web/respirello.js" > /dev/null
cmake --build build --parallel "$jobs"
# The benchmarks are left out of the default build; building them here keeps them building.
cmake --build build --parallel "$jobs" --target benches

# A sanitizer's finding ends the run with a status of its own (66, or an abort), never with the 1
# of a failed expectation; the scenario runner also fails on any report it reads.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:exitcode=66"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:exitcode=66"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=66"
ctest --test-dir build-clang --output-on-failure --parallel "$jobs" "$@"
ctest --test-dir build --output-on-failure --parallel "$jobs" "$@"
