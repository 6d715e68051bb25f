#!/usr/bin/env bash
# Builds the configurations a newcomer may try, each into build-matrix-NAME/, and says which build:
# GCC and clang, Debug and Release, with and without the tests (scripts/test.sh builds two of them
# and runs their tests; this only builds). Not part of the suite: it takes a while.
#   scripts/build-matrix.sh [NAME…]     e.g. scripts/build-matrix.sh gcc-debug clang-release-notests
set -uo pipefail
cd "$(dirname "$0")/.."
jobs="${RESPIRELLO_JOBS:-$(nproc)}"
scripts/setup.sh || exit 1

# name | C compiler | C++ compiler | build type | tests
configurations=(
    "gcc-debug gcc g++ Debug ON"
    "gcc-release gcc g++ Release ON"
    "gcc-relwithdebinfo gcc g++ RelWithDebInfo ON"
    "gcc-release-notests gcc g++ Release OFF"
    "clang-debug clang clang++ Debug ON"
    "clang-release clang clang++ Release ON"
    "clang-release-notests clang clang++ Release OFF"
)

failed=()
for row in "${configurations[@]}"; do
    read -r name cc cxx type tests <<< "$row"
    if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then continue; fi
    dir="build-matrix-$name"
    log="$dir/matrix.log"
    mkdir -p "$dir"
    if CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
            -DRESPIRELLO_TESTS="$tests" > "$log" 2>&1 &&
        cmake --build "$dir" --parallel "$jobs" >> "$log" 2>&1; then
        echo "built   $name"
    else
        echo "FAILED  $name (see $log)"
        failed+=("$name")
    fi
done
[ ${#failed[@]} -eq 0 ]
