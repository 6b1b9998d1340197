#!/usr/bin/env bash
# Builds the scanner natively for this Linux machine into build/linux (or
# BUILD_DIR): a second configure of the same sources with the host's
# compiler, beside the cross-build in build/. Prints the program's path.
#
#   scripts/build-linux.sh [BUILD_DIR] [TARGET ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-${QVR_BUILD_DIR:-$root/build}/linux}")
shift $(($# > 0 ? 1 : 0))

# A configure that failed half-way is redone, not left to fail every build.
if [[ ! -f $build/Makefile ]]; then
    rm -rf "$build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" ${1:+--target "$@"} \
    -- --no-print-directory >/dev/null
echo "$build/bin/qvrc"
