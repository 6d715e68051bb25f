#!/usr/bin/env bash
# Builds the web target (scripts/web.sh: the app for Node, the site and the floor program) and
# prints its figures: the sizes of the wasm and of the packed resources, and the Node run's start
# to the first frame against a bare SDL program of the same toolchain.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
/usr/bin/python3 bench/web_bench.py build-web
