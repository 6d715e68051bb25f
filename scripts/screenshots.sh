#!/usr/bin/env bash
# Makes the README's screenshots again (docs/screenshots/), on a fresh device storage, with the
# Release build of scripts/run.sh. Pass another profile with --device NAME.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRESPIRELLO_TESTS=OFF > /dev/null
cmake --build build --parallel
storage=$(mktemp -d)
trap 'rm -rf "$storage"' EXIT
TZ=${TZ:-Europe/Rome} build/respirello --headless --data-dir "$storage" --device iphone5 "$@" \
    --script tools/screenshots.script > /dev/null
echo "screenshots written to docs/screenshots/"
