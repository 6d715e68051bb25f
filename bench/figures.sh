#!/usr/bin/env bash
# Builds the Release app, the pollen service and the floors, then prints every performance figure
# beside its limit, as ratios, measured interleaved (bench/figures.py; options go to it:
# --rounds N, --seconds S, --only frames|memory|service|start, --subject OTHER_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The configuration of scripts/test.sh and scripts/run.sh, so neither builds anew after it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel "${RESPIRELLO_JOBS:-4}" --target respirello respirello-pollini \
    bench_floor bench_bare_mhd bench_pollini_load
exec /usr/bin/python3 bench/figures.py build "$@"
