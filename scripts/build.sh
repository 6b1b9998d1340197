#!/usr/bin/env bash
# Configures (when needed) and builds everything, or the given targets, into
# build/.
#
#   scripts/build.sh [--without-tests] [TARGET ...]
#
# --without-tests configures a build folder that is not configured yet
# without the tests and their fixtures, which need the packages of
# `install-deps.sh all`; a folder configured with them keeps them. Without
# it, the tests are configured in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/environment.sh"
build=${QVR_BUILD_DIR:-$root/build}
cache=$build/CMakeCache.txt

tests=ON
if [[ ${1:-} == --without-tests ]]; then
    tests=
    shift
fi

cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$cache"
}

# A configure that failed leaves its cache but no build files; one made for
# another checkout (a copied or moved folder) names another source folder.
# Either would fail every later build, so it is redone from scratch.
if [[ -f $cache ]]; then
    if [[ ! -f $build/Makefile && ! -f $build/build.ninja ]]; then
        echo "build.sh: the last configure of $build did not finish: configuring afresh" >&2
        rm -rf "$cache" "$build/CMakeFiles"
    elif [[ $(cached CMAKE_HOME_DIRECTORY) != "$root" ]]; then
        echo "build.sh: $build was configured for $(cached CMAKE_HOME_DIRECTORY):" \
            "configuring afresh" >&2
        rm -rf "$cache" "$build/CMakeFiles"
    fi
fi

configure=()
if [[ ! -f $cache ]]; then
    configure=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DBUILD_TESTING=${tests:-OFF})
elif [[ -n $tests && $(cached BUILD_TESTING) != ON ]]; then
    configure=(-DBUILD_TESTING=ON)
fi
if [[ ${#configure[@]} -gt 0 ]]; then
    if ! cmake -S "$root" -B "$build" "${configure[@]}" >/dev/null; then
        # So that the next run configures again rather than build on it.
        rm -f "$cache"
        echo "build.sh: configuring $build failed (see above)" >&2
        exit 1
    fi
fi
cmake --build "$build" -j "$(nproc)" ${1:+--target "$@"} >/dev/null
