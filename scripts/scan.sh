#!/usr/bin/env bash
# The module's job end to end: build, lay out the module with its scanner,
# and run the reference host with it on FILE (by default the module file
# itself), showing the lines of the "Result" window.
#
#   scripts/scan.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}
dist=$build/dist

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
rm -rf "$dist"
cmake --install "$build" --prefix "$dist" >/dev/null

file=${1:-$dist/QVR_Hem.hem}
if [[ ! -f $file ]]; then
    echo "scan.sh: no such file: $file" >&2
    exit 2
fi

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$root/scripts/wine-server.sh" start
wine "$build/bin/hemhost.exe" "$(winepath -w "$dist/QVR_Hem.hem")" \
    "$(winepath -w "$(realpath "$file")")"
