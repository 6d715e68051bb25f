#!/usr/bin/env bash
# The long fuzz run: every libFuzzer harness of tests/fuzz/ for a million inputs (FUZZ_RUNS) or
# FUZZ_SECONDS each, several at once (RESPIRELLO_JOBS, default 4), from the seed corpus; prints
# one line of figures per harness (inputs run, inputs a second, coverage, crashes). Built as the
# test suite's clang build is (a little optimisation, the sanitizers on), in a folder of its own
# (build-fuzz/). The inputs it grows stay in build-fuzz/work/; the repository's corpus is never
# written.
#
#     bench/fuzz_long.sh [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${FUZZ_RUNS:-1000000}"
seconds="${FUZZ_SECONDS:-0}"
jobs="${RESPIRELLO_JOBS:-4}"

scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DRESPIRELLO_SANITIZE=ON -DRESPIRELLO_FUZZ=ON > /dev/null
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=(net_json pollen_reply settings notification_store notification_center push script
               provinces)
fi
cmake --build build-fuzz --parallel "$jobs" --target "${harnesses[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

dict_of() {
    case "$1" in
        net_json | push) echo tests/fuzz/json.dict ;;
        pollen_reply) echo tests/fuzz/pollen_reply.dict ;;
        settings) echo tests/fuzz/settings.dict ;;
        notification_store) echo tests/fuzz/notifications.dict ;;
        script) echo tests/fuzz/script.dict ;;
        provinces) echo tests/fuzz/geojson.dict ;;
    esac
}

run_one() {
    local name="$1" dict limit=(--runs "$runs")
    dict="$(dict_of "$name")"
    [ "$seconds" != 0 ] && limit=(--seconds "$seconds")
    local start=$SECONDS status=0
    /usr/bin/python3 tests/fuzz/run_fuzz.py --harness "build-fuzz/tests/fuzz/fuzz_$name" \
        --corpus "tests/fuzz/corpus/$name" --work "build-fuzz/work/$name" "${limit[@]}" \
        ${dict:+--dict "$dict"} > "build-fuzz/work/$name.log" 2>&1 || status=$?
    local done_line crashes
    done_line=$(grep -E "DONE" "build-fuzz/work/$name.log" | tail -1 || true)
    crashes=$(find "build-fuzz/work/$name" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' \
        -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)
    printf '%-20s %s  crashes: %s  status: %s  (%ss)\n' "$name" "${done_line#*: }" "$crashes" \
        "$status" "$((SECONDS - start))"
}

mkdir -p build-fuzz/work
echo "fuzzing ${#harnesses[@]} harnesses, $([ "$seconds" != 0 ] && echo "$seconds s" || echo "$runs runs") each, $jobs at once"
running=0
for h in "${harnesses[@]}"; do
    run_one "$h" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
echo "logs and crash files: build-fuzz/work/"
