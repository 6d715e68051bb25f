#!/usr/bin/env bash
# Builds the Release pollen service and the load programs, then loads the service with 200
# clients for 10 s, first with a new connection per request (as the app asks), then with
# kept-alive connections. Prints requests/s, p50 and p99 latency and errors for each. Last, a
# service held to 1 024 open files meets 1 100 slow clients that send a header line every 2 s
# and never end their head: prints how long each of ten good requests took meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The configuration of scripts/test.sh and scripts/run.sh, so neither builds anew after it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel --target respirello-pollini bench_pollini_load bench_pollini_slow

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

slow_log=$(mktemp -t respirello-pollini-slow.XXXXXX.log)
(ulimit -n 1024 && exec build/respirello-pollini --port 0) > "$slow_log" 2> /dev/null &
slow_service=$!
trap 'kill -TERM "$service" "$slow_service" 2>/dev/null || true; wait 2>/dev/null || true
      rm -f "$log" "$slow_log"' EXIT
for _ in $(seq 50); do grep -q '^listening on ' "$slow_log" && break; sleep 0.1; done
slow_port=$(head -n 1 "$slow_log" | sed 's/.*://')
build/bench/bench_pollini_slow --port "$slow_port" --key "$key" --slow "${SLOW_CLIENTS:-1100}" || status=1
exit $status
