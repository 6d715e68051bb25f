#!/usr/bin/env bash
# Proves the web libraries: gets them from scripts/web-deps.sh (building what its cache lacks),
# builds the smoke program (tools/web/smoke/, into build-web-smoke/) with em++ against them, runs
# it under Node and checks that every library answered: one line each for SDL2, SDL2_mixer,
# FreeType, libpng, libjpeg-turbo, zlib and SQLite, none FAILED, and the program's own verdict.
#   scripts/web-deps-check.sh             the libraries and the Node run
#   scripts/web-deps-check.sh --browser   the same, then the page in Debian's Chromium, headless,
#                                         served from loopback, checked on a screenshot
#                                         (installs chromium and python3-websocket if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
jobs="${RESPIRELLO_JOBS:-$(nproc)}"
browser=no
case "${1:-}" in
"") ;;
--browser) browser=yes ;;
*)
    echo "usage: scripts/web-deps-check.sh [--browser]" >&2
    exit 2
    ;;
esac

need=(fonts-dejavu-core)
if [ "$browser" = yes ]; then need+=(chromium python3-websocket python3-pil); fi
missing=()
for p in "${need[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "web-deps-check: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

prefixes="$(scripts/web-deps.sh)"
out=build-web-smoke
mkdir -p "$out"
# Afresh: the libraries' folders found last time may not be today's.
emcmake cmake --fresh -S tools/web/smoke -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_PREFIX_PATH=$prefixes" "-DCMAKE_FIND_ROOT_PATH=$prefixes" > "$out/configure.log" 2>&1 ||
    { cat "$out/configure.log" >&2 && exit 1; }
cmake --build "$out" --parallel "$jobs"

status=0
node "$out/smoke.js" > "$out/node.txt" || status=$?
cat "$out/node.txt"
verdict=ok
for library in SDL2 SDL2_mixer FreeType libpng libjpeg-turbo zlib SQLite; do
    if ! grep -q "^smoke: $library [0-9]" "$out/node.txt"; then
        echo "web-deps-check: no line from $library" >&2
        verdict=failed
    fi
done
if [ "$status" -ne 0 ] || grep -q 'FAILED$' "$out/node.txt" ||
    ! grep -q '^smoke: all [0-9]* checks passed$' "$out/node.txt"; then
    verdict=failed
fi
if [ "$verdict" != ok ]; then
    echo "web-deps-check: the smoke program failed under Node (status $status)" >&2
    exit 1
fi
echo "web-deps-check: every library works under Node ($(node --version))"

if [ "$browser" = yes ]; then
    /usr/bin/python3 tools/web/smoke/browser_check.py "$out" "$out/chromium.png"
fi
