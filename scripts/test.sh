#!/usr/bin/env bash
# Sets up, checks the formatting of the project's C++ files, builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (into build-asan/) and the Release configuration
# the run command uses (into build/), and runs every test through CTest on the sanitizer build.
# Then builds the app and most tests again with clang (into build-clang/), with the checks GCC's
# sanitizers lack and the libFuzzer harnesses, and runs those there.
set -euo pipefail
cd "$(dirname "$0")/.."

# How many compilers and tests run at once: every core unless RESPIRELLO_JOBS says fewer (a
# machine shared by several builds runs out of memory long before it runs out of cores).
jobs="${RESPIRELLO_JOBS:-$(nproc)}"

scripts/setup.sh
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${sources[@]}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRESPIRELLO_SANITIZE=ON > /dev/null
cmake --build build-asan --parallel "$jobs"
# The same configuration as scripts/run.sh, so that a run after the tests builds nothing anew.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESPIRELLO_TESTS=OFF > /dev/null
cmake --build build --parallel "$jobs"
# A sanitizer's finding ends the run with a status of its own (66, or an abort), never with the 1
# of a failed expectation; the scenario runner also fails on any report it reads.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:exitcode=66"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:exitcode=66"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=66"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "$@"

# The clang build: the journeys, the pure rules, the geometry and the notification record under
# float-divide-by-zero and value-changing conversions, and each fuzz harness for a few seconds.
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DRESPIRELLO_SANITIZE=ON -DRESPIRELLO_FUZZ=ON > /dev/null
cmake --build build-clang --parallel "$jobs" --target clang_checks
ctest --test-dir build-clang --output-on-failure --parallel "$jobs" -L clang "$@"
