#!/usr/bin/env bash
# Sets up, builds (Release, into build/) and opens the simulator window. Extra arguments go to the
# app, e.g. scripts/run.sh --device ipad
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESPIRELLO_TESTS=OFF > /dev/null
cmake --build build --parallel
exec build/respirello "$@"
