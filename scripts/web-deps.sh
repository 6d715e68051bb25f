#!/usr/bin/env bash
# Builds the C libraries of the web build as static WebAssembly archives with Debian's Emscripten,
# from Debian's own source packages (their patches applied): zlib, libpng, libjpeg-turbo, FreeType,
# SQLite, SDL2 and SDL2_mixer. Each is installed (headers, .a, pkg-config and CMake files) into
# its own folder of the cache outside the clone, named by the library, its Debian version and a
# digest of its build's inputs:
#   ~/.cache/respirello/web-deps/<source package>-<Debian version, no epoch>-<digest>/
# The inputs are written in the folder's .stamp, last, once the folder is whole: the version,
# Emscripten's, the flags, the recipe, the folders of the libraries it was built against. A folder
# never changes once stamped, so clones whose scripts differ share the cache without rebuilding
# each other's libraries, and a run whose folders all exist builds nothing, it only checks.
#
# Standard output gets one line: the folders, ';' between them, for CMAKE_PREFIX_PATH and
# CMAKE_FIND_ROOT_PATH (Emscripten's toolchain searches only below its find roots). Everything
# else goes to standard error.
#   prefixes=$(scripts/web-deps.sh)
#   RESPIRELLO_JOBS=N (compilers at once, default every core); RESPIRELLO_WEB_DEPS_CACHE=DIR
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2

source scripts/web-env.sh
jobs="${RESPIRELLO_JOBS:-$(nproc)}"
cache="$respirello_web_cache"

# ---- The flags, all of them here -------------------------------------------------------------
# Optimised, no threads (no -pthread: the archives hold no atomics or shared memory, so they link
# into a program without threads), no ports. SQLite's amalgamation is one unit of 8 MB: at -Os it
# compiles in half the time of -O2 and its object is a third smaller. SQLite keeps its defaults
# but for threads and loadable extensions, which a page has neither of.
opt_flags="-O2"
sqlite_opt_flags="-Os"
sqlite_defines="-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_FLAGS_RELEASE=$opt_flags -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=$opt_flags -DNDEBUG"
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include)
# The libraries, each after those it is built against, in two chains that build side by side: SDL2's
# configure step runs its checks one at a time, on one core, for most of a cold run.
chains=("libsdl2 libsdl2-mixer" "zlib libpng1.6 freetype libjpeg-turbo sqlite3")
libraries=(zlib libpng1.6 libjpeg-turbo freetype sqlite3 libsdl2 libsdl2-mixer) # the output's order
declare -A depends=([libpng1.6]="zlib" [freetype]="zlib libpng1.6" [libsdl2-mixer]="libsdl2")

# ---- What the build needs from Debian --------------------------------------------------------
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
update=no
# Source entries made from the machine's own Debian list, in a file of their own.
deb_list=/etc/apt/sources.list.d/debian.sources
src_list=/etc/apt/sources.list.d/respirello-deb-src.sources
if ! apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Version:'; then
    if [ ! -f "$deb_list" ]; then
        echo "web-deps: no $deb_list to make source entries from" >&2
        exit 1
    fi
    sed 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$deb_list" | $sudo tee "$src_list" > /dev/null
    echo "web-deps: source entries in $src_list"
    update=yes
fi
packages=(emscripten dpkg-dev tcl make gcc libc6-dev cmake ninja-build xz-utils util-linux)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then update=yes; fi
if [ "$update" = yes ]; then $sudo apt-get update -qq; fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "web-deps: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache"
exec 4> "$cache/.lock"
flock 4 # one run at a time builds into the cache

emscripten_version="$(dpkg-query -W -f='${Version}' emscripten)"
work="$(mktemp -d "${TMPDIR:-/tmp}/respirello-web-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# ---- The recipes: each builds the source tree in $src and installs into $dest, against the
# folders in $deps (';' between them), with $scratch as its own scratch folder. -----------------

# A CMake project's checks are Emscripten programs each, compiled and linked one after another
# (SDL2 has some three hundred). Emscripten's toolchain file asks `emcc -v` twice and `em-config
# CACHE` three times for every one; the versions are handed down to the checks instead, and a
# stand-in em-config answers the cache's folder, asked once. SDL2's configure step takes half the
# time, its results unchanged.
mkdir -p "$work/bin"
printf '#!/bin/sh\nif [ "$*" = CACHE ]; then echo "%s"; else exec "%s" "$@"; fi\n' \
    "$(em-config CACHE)" "$(command -v em-config)" > "$work/bin/em-config"
chmod +x "$work/bin/em-config"
# A check that runs its program (the size of a type) runs it under Node as the emulator; emcmake's
# default one passes Node 20 an option it refuses (--experimental-wasm-threads), so every such
# check would read Node's exit status 9 as its answer, and Node 20's fetch would break the program
# anyway. The emulator is Node without fetch.
cmake_configure() { # the library's own options
    PATH="$work/bin:$PATH" emcmake cmake -S "$src" -B "$scratch/build" "${cmake_common[@]}" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
        "-DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=CMAKE_C_COMPILER_VERSION;EMSCRIPTEN_VERSION" \
        -DCMAKE_INSTALL_PREFIX="$dest" "-DCMAKE_PREFIX_PATH=$deps" "-DCMAKE_FIND_ROOT_PATH=$deps" "$@"
}
cmake_build() { # the library's own options; builds everything and installs it
    cmake_configure "$@"
    cmake --build "$scratch/build" --parallel "$jobs"
    cmake --install "$scratch/build"
    rm -rf "${dest:?}/share" "${dest:?}/bin"
}

build_zlib() {
    # zlib's CMake project always makes a shared library as well; its configure makes the archive alone.
    cd "$src"
    CFLAGS="$opt_flags" emconfigure ./configure --static --prefix="$dest"
    emmake make -j"$jobs" libz.a
    emmake make install
    rm -rf "${dest:?}/share"
}

build_libpng1.6() {
    # Emscripten's toolchain calls the processor x86: no Intel or other hardware code for wasm.
    cmake_build -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
}

build_libjpeg-turbo() {
    # Only the libjpeg archive: the TurboJPEG API, the programs and the tests are not needed. Its
    # project turns the -O2 of a release build into -O3; the level goes where it does not look.
    cmake_configure -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JAVA=OFF "-DCMAKE_C_FLAGS=$opt_flags" -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG
    cmake --build "$scratch/build" --parallel "$jobs" --target jpeg-static
    mkdir -p "$dest/include" "$dest/lib/pkgconfig"
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$scratch/build/jconfig.h" "$dest/include/"
    cp "$scratch/build/libjpeg.a" "$dest/lib/"
    sed "s|^prefix=.*|prefix=$dest|" "$scratch/build/pkgscripts/libjpeg.pc" > "$dest/lib/pkgconfig/libjpeg.pc"
}

build_freetype() {
    # Colour emoji fonts carry PNG glyphs; WOFF2, bzip2 and HarfBuzz are not needed.
    cmake_build -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
}

build_sqlite3() {
    # The amalgamation comes from the source's own `make sqlite3.c` (tclsh, and the host tools
    # built with the machine's compiler); Emscripten compiles the one file.
    mkdir -p "$scratch/amalgamation" "$dest/include" "$dest/lib/pkgconfig"
    cd "$scratch/amalgamation"
    "$src/configure" --disable-tcl --disable-readline --disable-threadsafe > configure.log
    make -j"$jobs" sqlite3.c
    # shellcheck disable=SC2086 # the flags are words
    emcc $sqlite_opt_flags $sqlite_defines -c sqlite3.c -o sqlite3.o
    emar rcs "$dest/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h "$src/src/sqlite3ext.h" "$dest/include/"
    # shellcheck disable=SC2016 # pkg-config expands these
    printf '%s\n' "prefix=$dest" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
        'Name: SQLite' 'Description: SQL database engine' "Version: $(cat "$src/VERSION")" \
        'Libs: -L${libdir} -lsqlite3' 'Cflags: -I${includedir}' > "$dest/lib/pkgconfig/sqlite3.pc"
}

build_libsdl2() {
    # The software renderer draws into the canvas: no OpenGL renderers; no threads; no test library.
    cmake_build -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
        -DSDL_THREADS=OFF -DSDL_OPENGLES=OFF -DSDL_OPENGL=OFF -DSDL2_DISABLE_SDL2MAIN=ON
}

build_libsdl2-mixer() {
    # WAVE and MP3 through the bundled dr_mp3; no other codec, nothing loaded at run time.
    cmake_build -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON \
        -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
}

# ---- Versions, stamps, downloads -------------------------------------------------------------
versions_of() { # the versions of a source package apt offers, newest first
    local sorted=() v i
    while read -r v; do
        i=${#sorted[@]}
        while [ "$i" -gt 0 ] && dpkg --compare-versions "$v" gt "${sorted[i - 1]}"; do
            sorted[i]="${sorted[i - 1]}"
            i=$((i - 1))
        done
        sorted[i]="$v"
    done < <(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -u)
    printf '%s\n' "${sorted[@]}"
}

declare -A folder=() # library -> its folder in the cache, once settled
stamp_for() {         # library, version: what its folder's .stamp says
    local lib="$1" d
    printf 'library %s %s\nemscripten %s\n' "$lib" "$2" "$emscripten_version"
    printf 'flags %s | %s | %s | %s\n' "$opt_flags" "$sqlite_opt_flags" "$sqlite_defines" "${cmake_common[*]}"
    for d in ${depends[$lib]:-}; do printf 'against %s\n' "${folder[$d]##*/}"; done
    declare -f cmake_configure cmake_build "build_$lib"
}

fetch() { # library, version, folder: downloads and unpacks the source into folder/tree
    mkdir -p "$3"
    local sandbox=()
    if [ "$(id -u)" -eq 0 ]; then sandbox=(-o APT::Sandbox::User=root); fi
    (cd "$3" && apt-get source -qq --download-only "${sandbox[@]}" "$1=$2" > download.log 2>&1) || return 1
    if ! (cd "$3" && dpkg-source -x ./*.dsc tree > unpack.log 2>&1); then
        cat "$3/unpack.log" >&2
        echo "web-deps: $1 $2 could not be unpacked" >&2
        return 2
    fi
}

# Settles one library: sets folder[LIB]. How far it may go:
#   newest  only the newest version apt offers, already built as this script builds it
#   cached  the newest version already built so
#   build   the newest version that is built or can be downloaded, building it if need be
settle() { # library, how far
    local lib="$1" mode="$2" v dest deps="" d stamp started log status scratch src levels
    for d in ${depends[$lib]:-}; do deps="${deps:+$deps;}${folder[$d]}"; done
    mapfile -t versions < <(versions_of "$lib")
    if [ ${#versions[@]} -eq 0 ]; then
        echo "web-deps: apt knows no source package $lib" >&2
        exit 1
    fi
    for v in "${versions[@]}"; do
        stamp="$(stamp_for "$lib" "$v")"
        dest="$cache/$lib-${v#*:}-$(printf '%s\n' "$stamp" | sha256sum | cut -c1-10)"
        if [ -f "$dest/.stamp" ] && [ "$(cat "$dest/.stamp")" = "$stamp" ]; then
            folder[$lib]="$dest"
            return 0
        fi
        if [ "$mode" = newest ]; then return 1; fi
        if [ "$mode" = cached ]; then continue; fi
        scratch="$work/$lib"
        rm -rf "$scratch"
        status=0
        fetch "$lib" "$v" "$scratch" || status=$?
        if [ "$status" -eq 1 ]; then
            echo "web-deps: $lib $v cannot be downloaded, trying an older version"
            continue
        fi
        if [ "$status" -ne 0 ]; then exit 1; fi
        echo "web-deps: building $lib $v"
        started=$SECONDS
        src="$scratch/tree"
        log="$dest.log"
        rm -rf "$dest"
        # The recipe runs in a subshell of its own outside any condition, so its first failure ends it.
        set +e
        (set -e; "build_$lib") > "$log" 2>&1
        status=$?
        set -e
        if [ "$status" -ne 0 ]; then
            tail -n 40 "$log" >&2
            echo "web-deps: building $lib $v failed (the whole log: $log)" >&2
            exit 1
        fi
        # A library that asks for a port, or threads, would not link as the app does, and one
        # that chose its own optimisation would not be built as this script says: refuse them.
        if grep -qsE -- '-s ?USE_[A-Z0-9_]+=|-pthread\b|USE_PTHREADS' "$scratch/build/build.ninja" \
            "$scratch/build/rules.ninja"; then
            echo "web-deps: $lib's build uses an Emscripten port or threads" >&2
            exit 1
        fi
        levels="$(sed -n 's/^ *FLAGS = //p' "$scratch/build/build.ninja" 2> /dev/null |
            grep -oE -- '-O[0-9sz]' | sort -u | tr '\n' ' ' || true)"
        if [ -n "$levels" ] && [ "$levels" != "$opt_flags " ]; then
            echo "web-deps: $lib was compiled with $levels instead of $opt_flags" >&2
            exit 1
        fi
        printf '%s\n' "$stamp" > "$dest/.stamp"
        rm -rf "$scratch"
        folder[$lib]="$dest"
        echo "web-deps: built $lib $v in $((SECONDS - started)) s"
        return 0
    done
    if [ "$mode" = build ]; then
        echo "web-deps: no version of $lib could be downloaded or found in $cache" >&2
        exit 1
    fi
    return 1
}

# A warm cache holds the newest version of every library: nothing is downloaded or built.
started=$SECONDS
ready=yes
for lib in "${libraries[@]}"; do
    settle "$lib" newest || { ready=no && break; }
done
if [ "$ready" = no ]; then
    pids=()
    for chain in "${chains[@]}"; do
        (for lib in $chain; do settle "$lib" build; done) &
        pids+=($!)
    done
    failed=no
    for pid in "${pids[@]}"; do wait "$pid" || failed=yes; done
    if [ "$failed" = yes ]; then
        echo "web-deps: failed (the libraries built are kept in $cache)" >&2
        exit 1
    fi
    for lib in "${libraries[@]}"; do
        settle "$lib" cached || { echo "web-deps: $lib was not built" >&2 && exit 1; }
    done
fi
out=""
for lib in "${libraries[@]}"; do
    echo "web-deps: ${folder[$lib]##*/}"
    out="${out:+$out;}${folder[$lib]}"
done
echo "web-deps: ready in $((SECONDS - started)) s, in $cache"
echo "$out" >&3
