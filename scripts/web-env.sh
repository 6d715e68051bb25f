# shellcheck shell=bash
# Sourced by the web scripts (scripts/web-deps.sh, scripts/web-deps-check.sh): where the web
# libraries are kept, and what Debian's Emscripten needs from the environment.

# The libraries built for the web live outside the clone, one folder per library and Debian
# version, so every clone and every CI run on the machine shares them.
# shellcheck disable=SC2034 # read by the scripts that source this
respirello_web_cache="${RESPIRELLO_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/respirello/web-deps}"

# Emscripten's JavaScript optimiser requires acorn, which Debian's node-acorn puts in
# /usr/share/nodejs: Debian's own Node looks there, a Node.js from elsewhere (NodeSource's) does not.
case ":${NODE_PATH:-}:" in
*:/usr/share/nodejs:*) ;;
*) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
esac

# Debian's Emscripten is made for Debian's Python; a python3 found first on PATH may be a shim of a
# version manager, which costs a tenth of a second at every compiler call.
export EMSDK_PYTHON=/usr/bin/python3

# Debian's Emscripten ships its system libraries prebuilt in a frozen cache. Ports (-sUSE_SDL=2 and
# the like) would download sources into it: nothing here may use one, and the frozen cache makes
# an attempt fail at once. EM_CACHE from the caller's environment is ignored for the same reason.
unset EM_CACHE
