#!/usr/bin/env bash
# Builds the Release app and the floor program, then prints every benchmark figure in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The configuration of scripts/test.sh and scripts/run.sh, so neither builds anew after it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel "${RESPIRELLO_JOBS:-4}" --target respirello bench_floor bench_loop_wait geo_bench \
    respirello-pollini bench_board_refresh bench_archive
/usr/bin/python3 bench/run.py build
build/bench/geo_bench build/geo/italy-provinces.geojson
build/bench/bench_board_refresh build
build/bench/bench_archive build
