#!/usr/bin/env bash
# Makes the README's screenshots again (docs/screenshots/), on a fresh device storage, with the
# Release build of scripts/run.sh. Pass another profile with --device NAME. With --profiles, the
# screens whose layout differs by device instead, on iPhone 5, Nexus One and iPad
# (docs/screenshots/profiles/, from tools/profile_screenshots.script). With --out DIR (first), the
# README's set is written into DIR instead (docs/screenshots/perf/after --device ipad).
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots
if [ "${1:-}" = "--out" ]; then
    out=${2%/}
    shift 2
fi
scripts/setup.sh
# The configuration of scripts/test.sh and scripts/run.sh; only the programs it runs are built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel --target respirello respirello-pollini
storage=$(mktemp -d)
# The pollen board's picture: the stand-in service on a free port, for a fixed date, and settings
# pointing at it.
build/respirello-pollini --port 0 --today 2026-04-15 > "$storage/service.log" 2>&1 &
service=$!
trap 'kill -TERM "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -rf "$storage"' EXIT
for _ in $(seq 50); do
    grep -q '^listening on ' "$storage/service.log" && break
    sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$storage/service.log" | head -n 1)
[ -n "$url" ] || { echo "the pollen service did not start: $(cat "$storage/service.log")" >&2; exit 1; }
sed "s#\"url_servizio_pollini\": \"[^\"]*\"#\"url_servizio_pollini\": \"$url\"#" build/settings.json \
    > "$storage/settings.json"
if [ "${1:-}" = "--profiles" ]; then
    shift
    mkdir -p docs/screenshots/profiles
    for device in iphone5 nexus-one ipad; do
        sed "s#DEVICE#$device#g" tools/profile_screenshots.script > "$storage/$device.script"
        TZ=${TZ:-Europe/Rome} build/respirello --headless --data-dir "$storage/$device" \
            --device "$device" --now 2026-10-12T09:00:00 --settings "$storage/settings.json" "$@" \
            --script "$storage/$device.script" > /dev/null
    done
    echo "screenshots written to docs/screenshots/profiles/"
    exit 0
fi
mkdir -p "$out"
sed "s#^shot docs/screenshots/#shot $out/#" tools/screenshots.script > "$storage/screenshots.script"
TZ=${TZ:-Europe/Rome} build/respirello --headless --data-dir "$storage/device" --device iphone5 \
    --settings "$storage/settings.json" "$@" --script "$storage/screenshots.script" > /dev/null
echo "screenshots written to $out/"
