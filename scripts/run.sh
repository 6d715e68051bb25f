#!/usr/bin/env bash
# Sets up, builds (Release, into build/), starts the stand-in pollen service on its port and opens
# the simulator window; the service stops when the window closes (or on Ctrl-C). Extra arguments
# go to the app, e.g. scripts/run.sh --device ipad
#
#   scripts/run.sh --web [--host ADDR] [--tls CERT KEY]
# builds the web target too (scripts/web.sh) and serves the site from the same service
# (--web-root build-web/site) on ADDR (default 127.0.0.1) over HTTP, or HTTPS with --tls (a pair
# scripts/make-cert.sh makes), prints the address to open and runs until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."

# The port the shipped settings (url_servizio_pollini) point the app at.
POLLINI_PORT=8095

web=0
host=127.0.0.1
tls=()
app_args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --web) web=1; shift ;;
        --host)
            [[ $# -ge 2 ]] || { echo "run.sh: --host needs an address" >&2; exit 2; }
            host="$2"; shift 2 ;;
        --tls)
            [[ $# -ge 3 ]] || { echo "run.sh: --tls needs a certificate and a key" >&2; exit 2; }
            tls=(--tls "$2" "$3"); shift 3 ;;
        *) app_args+=("$1"); shift ;;
    esac
done
if [[ $web -eq 0 && ( "$host" != 127.0.0.1 || ${#tls[@]} -gt 0 ) ]]; then
    echo "run.sh: --host and --tls serve the site: use them with --web" >&2
    exit 2
fi
if [[ $web -eq 1 && ${#app_args[@]} -gt 0 ]]; then
    echo "run.sh --web takes only --host and --tls (found ${app_args[*]}); the page takes" \
         "?device= and its other options in its address" >&2
    exit 2
fi

scripts/setup.sh
# The configuration scripts/test.sh builds; only the two programs (and what they read) are built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
if [[ $web -eq 1 ]]; then
    cmake --build build --parallel "${RESPIRELLO_JOBS:-$(nproc)}" --target respirello-pollini
    scripts/web.sh
else
    cmake --build build --parallel --target respirello respirello-pollini
fi

# Its access log: one file in the build folder, started afresh by each run and kept under 1 MiB.
log=build/respirello-pollini.log
service_args=(--port "$POLLINI_PORT")
if [[ $web -eq 1 ]]; then
    service_args+=(--host "$host" --web-root build-web/site "${tls[@]}")
fi
build/respirello-pollini "${service_args[@]}" > >(scripts/keep_log.sh "$log" 1048576) 2>&1 &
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
if ! grep -q '^listening on ' "$log"; then
    echo "pollen service did not start: $(cat "$log")" >&2
    [[ $web -eq 1 ]] && exit 1
fi

if [[ $web -eq 1 ]]; then
    scheme=http
    [[ ${#tls[@]} -gt 0 ]] && scheme=https
    echo "site and pollen service: $(head -n 1 "$log"), access log $log"
    if [[ "$host" == 0.0.0.0 ]]; then
        for address in $(hostname -I 2>/dev/null); do
            [[ "$address" == *:* ]] || echo "open $scheme://$address:$POLLINI_PORT/"
        done
        echo "open $scheme://127.0.0.1:$POLLINI_PORT/ (on this machine)"
    else
        echo "open $scheme://$host:$POLLINI_PORT/"
    fi
    echo "(Ctrl-C stops it)"
    wait "$service"
    exit $?
fi

echo "pollen service: $(head -n 1 "$log"), access log $log"
build/respirello "${app_args[@]}"
