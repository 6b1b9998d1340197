#!/usr/bin/env bash
# Configures (once) and builds everything, or the given targets, into build/.
#
#   scripts/build.sh [TARGET ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" ${1:+--target "$@"} -- --no-print-directory >/dev/null
