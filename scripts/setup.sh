#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need (only those missing); the web
# build's toolchain and libraries are scripts/web-deps.sh's.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libsdl2-dev libfreetype-dev libbrotli-dev zlib1g-dev libsdl2-mixer-dev libpng-dev
    libjpeg62-turbo-dev
    libsqlite3-dev nlohmann-json3-dev libmicrohttpd-dev libgtest-dev libgmock-dev libsndfile1-dev tzdata
    python3 python3-pil lame fonts-dejavu-core fonts-noto-color-emoji clang-format clang-tidy nodejs
    xvfb xauth libx11-dev libcurl4-openssl-dev
    clang libclang-rt-14-dev
    chromium python3-websocket
    curl openssl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
