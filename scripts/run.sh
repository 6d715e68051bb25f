#!/usr/bin/env bash
# Sets up, builds (Release, into build/), starts the stand-in pollen service on its port and opens
# the simulator window; the service stops when the window closes (or on Ctrl-C). Extra arguments
# go to the app, e.g. scripts/run.sh --device ipad
set -euo pipefail
cd "$(dirname "$0")/.."

# The port the shipped settings (url_servizio_pollini) point the app at.
POLLINI_PORT=8095

scripts/setup.sh
# The configuration scripts/test.sh builds; only the two programs (and what they read) are built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel --target respirello respirello-pollini

# Its access log: one file in the build folder, started afresh by each run and kept under 1 MiB.
log=build/respirello-pollini.log
build/respirello-pollini --port "$POLLINI_PORT" > >(scripts/keep_log.sh "$log" 1048576) 2>&1 &
service=$!
stop_service() {
    kill -TERM "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Wait (at most 5 s) for its first line; the window opens in any case, and without the service the
# pollen board reports that there is no connection.
for _ in $(seq 50); do
    if grep -q '^listening on ' "$log" || ! kill -0 "$service" 2>/dev/null; then break; fi
    sleep 0.1
done
if grep -q '^listening on ' "$log"; then
    echo "pollen service: $(head -n 1 "$log"), access log $log"
else
    echo "pollen service did not start: $(cat "$log")" >&2
fi

build/respirello "$@"
