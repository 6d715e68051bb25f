#!/usr/bin/env bash
# Builds the Release pollen service and the load program, then loads the service with 200
# clients for 10 s, first with a new connection per request (as the app asks), then with
# kept-alive connections. Prints requests/s, p50 and p99 latency and errors for each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESPIRELLO_TESTS=OFF > /dev/null
cmake --build build --parallel --target respirello-pollini bench_pollini_load

clients=${CLIENTS:-200}
seconds=${SECONDS_EACH:-10}
key=$(grep -v '^#' config/pollini_keys.txt | head -n 1)
log=$(mktemp -t respirello-pollini-bench.XXXXXX.log)
build/respirello-pollini --port 0 > "$log" &
service=$!
trap 'kill -TERM "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q '^listening on ' "$log" && break; sleep 0.1; done
port=$(head -n 1 "$log" | sed 's/.*://')

status=0
build/bench/bench_pollini_load --port "$port" --key "$key" --clients "$clients" --seconds "$seconds" || status=1
build/bench/bench_pollini_load --port "$port" --key "$key" --clients "$clients" --seconds "$seconds" --keep-alive || status=1
echo "access lines written: $(($(wc -l < "$log") - 1))"
exit $status
