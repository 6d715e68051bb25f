#!/usr/bin/env bash
# The long monkey run: many seeded sessions against the app built with AddressSanitizer and
# UndefinedBehaviorSanitizer (optimised, in build-monkey/), one process per seed so that a crash
# ends only its own seed. Prints the events, seeds, crashes, sanitizer reports, invariant failures
# and events per second, and the steps spent on each screen; the replay files of failing seeds are
# left in build-monkey/failures/.
#
#   bench/monkey.sh [SEEDS [EVENTS_PER_SEED [FIRST_SEED]]]      (default 100 seeds of 1000 events)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-100}
events=${2:-1000}
first=${3:-1}
jobs=${RESPIRELLO_JOBS:-$(nproc)}

scripts/setup.sh
# GCC warns falsely about std::regex at -O2 with the sanitizers: warnings stay warnings here.
cmake -S . -B build-monkey -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRESPIRELLO_SANITIZE=ON \
    -DRESPIRELLO_WERROR=OFF \
    > /dev/null
cmake --build build-monkey --parallel "$jobs" --target monkey
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:exitcode=66"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:exitcode=66"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=66"

logs=build-monkey/logs
failures=build-monkey/failures
rm -rf "$logs" "$failures"
mkdir -p "$logs" "$failures"
began=$(date +%s.%N)
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} sh -c \
    'build-monkey/tests/monkey/monkey --resources build-monkey --seed {} --events '"$events"' \
         --pollen-fixture tests/fixture/pollen_fixture.py --out '"$failures"' > '"$logs"'/{}.log 2>&1; echo $? > '"$logs"'/{}.status'
ended=$(date +%s.%N)

/usr/bin/python3 - "$logs" "$began" "$ended" <<'PY'
import glob, os, re, sys
logs, began, ended = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
events = crashes = reports = failures = 0
seeds = 0
screens = {}
for status_file in glob.glob(os.path.join(logs, "*.status")):
    seeds += 1
    status = int(open(status_file).read().strip())
    text = open(status_file[:-len(".status")] + ".log", errors="replace").read()
    m = re.search(r"events=(\d+)", text)
    events += int(m.group(1)) if m else 0
    m = re.search(r"screens reached \(steps on each\):(.*)", text)
    for item in (m.group(1).split() if m else []):
        name, _, n = item.rpartition("=")
        screens[name] = screens.get(name, 0) + int(n)
    if re.search(r"runtime error:|ERROR: (Address|Leak)Sanitizer|SUMMARY: \w+Sanitizer", text):
        reports += 1
    if status == 1:
        failures += 1
    elif status != 0:
        crashes += 1
        print("crash: seed", os.path.basename(status_file)[:-7], "status", status)
seconds = ended - began
print("monkey long run: seeds=%d events=%d crashes=%d sanitizer-reports=%d invariant-failures=%d "
      "seconds=%.0f events-per-second=%.0f (all seeds together, %s at once)"
      % (seeds, events, crashes, reports, failures, seconds, events / seconds if seconds else 0,
         os.environ.get("RESPIRELLO_JOBS", os.cpu_count())))
print("screens reached (steps on each):",
      " ".join("%s=%d" % (name, n) for name, n in sorted(screens.items())))
sys.exit(1 if crashes or reports or failures else 0)
PY
