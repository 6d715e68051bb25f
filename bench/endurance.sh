#!/bin/sh
# The long endurance run: weeks of virtual time on one device, with the reminders delivered, home
# entries, tests taken, nights closed and new processes, under a low open-file limit; prints the
# resident memory and the open files at each day's end. DAYS per process (default 30), PROCESSES
# (default 6), on the sanitizer build.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRESPIRELLO_SANITIZE=ON > /dev/null
cmake --build build-asan --parallel "${RESPIRELLO_JOBS:-4}" --target respirello
exec python3 tests/faults/test_endurance.py --app build-asan/respirello \
    --days "${1:-30}" --processes "${2:-6}"
