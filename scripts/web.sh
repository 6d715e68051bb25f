#!/usr/bin/env bash
# Builds the web target into build-web/: the C libraries first (scripts/web-deps.sh, kept in a
# cache outside the clone and built only when missing), then the same sources with Debian's
# Emscripten (emcmake) against them:
#   build-web/site/       the site: index.html, respirello.js (the JS glue), respirello.wasm and
#                         respirello.data (the packed resources); serve it over HTTP
#   build-web/respirello.js (+ .wasm)  the app for Node on the real files, which the scenarios
#                         run (CTest label web.scenario of the desktop builds)
# RESPIRELLO_JOBS=N compilers at once (default every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${RESPIRELLO_JOBS:-$(nproc)}"

prefixes="$(RESPIRELLO_JOBS="$jobs" scripts/web-deps.sh)"
source scripts/web-env.sh
# The emulator Emscripten's toolchain runs build-time programs with (the seed database's maker) is
# Node as it is: emcmake's default adds a flag Node 20 refuses.
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_PREFIX_PATH=$prefixes" "-DCMAKE_FIND_ROOT_PATH=$prefixes" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" > /dev/null
cmake --build build-web --parallel "$jobs"
