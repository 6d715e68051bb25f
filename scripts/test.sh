#!/usr/bin/env bash
# Sets up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (into
# build-asan/, with GCC) and runs every test through CTest; then builds them again with clang
# (into build-clang/), with the checks GCC's sanitizers lack and the libFuzzer harnesses, and runs
# them all there too.
set -euo pipefail
cd "$(dirname "$0")/.."

# How many compilers and tests run at once: every core unless RESPIRELLO_JOBS says fewer (a
# machine shared by several builds runs out of memory long before it runs out of cores).
jobs="${RESPIRELLO_JOBS:-$(nproc)}"

scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRESPIRELLO_SANITIZE=ON > /dev/null
cmake --build build-asan --parallel "$jobs"
# A sanitizer's finding ends the run with a status of its own (66, or an abort), never with the 1
# of a failed expectation; the scenario runner also fails on any report it reads.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:exitcode=66"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:exitcode=66"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=66"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "$@"

CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DRESPIRELLO_SANITIZE=ON -DRESPIRELLO_FUZZ=ON > /dev/null
cmake --build build-clang --parallel "$jobs"
ctest --test-dir build-clang --output-on-failure --parallel "$jobs" "$@"
