#!/usr/bin/env bash
# Builds the web target (scripts/web.sh: the app for Node, the site, the floor programs) and prints
# its figures: the sizes of the wasm and of the packed resources, and the Node run's start to the
# first frame against a bare SDL program of the same toolchain; then, in headless Chromium as an
# iPhone 5 (bench/web_browser_bench.py), the first frame against a bare SDL page, the bytes of a
# first and a later visit, the frame times while the archive of 10 000 results scrolls and the
# tab's memory after a tour against the desktop app's peak. The browser's figures need the
# desktop build's pollen service and app (build/, as scripts/test.sh or scripts/run.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
/usr/bin/python3 bench/web_bench.py build-web
if [ -x build/respirello-pollini ] && [ -x build/respirello ]; then
    cmake --build build --target respirello respirello-pollini > /dev/null
    /usr/bin/python3 bench/web_browser_bench.py build-web build
else
    echo "the browser's figures need the desktop build in build/ (scripts/test.sh makes it)"
fi
