#!/usr/bin/env bash
# The module's job end to end: build, lay out the module with its scanner,
# and run the reference host with it on FILE (by default the module file
# itself), showing the lines of the "Result" window; with --window, in real
# windows on the X display.
#
#   scripts/scan.sh [--window] [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}
dist=$build/dist

mode=()
if [[ ${1:-} == --window ]]; then
    mode=(--window)
    shift
    # A local display :N is there when its socket is.
    display=${DISPLAY:-}
    number=${display#:}
    number=${number%%.*}
    if [[ -z $display ]]; then
        echo "scan.sh: --window needs an X display: DISPLAY is not set" >&2
        exit 1
    elif [[ $display == :* && ! -S /tmp/.X11-unix/X$number ]]; then
        echo "scan.sh: --window needs an X display: there is none at $display" >&2
        exit 1
    fi
fi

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
wine "$build/bin/hemhost.exe" "${mode[@]}" "$(winepath -w "$dist/QVR_Hem.hem")" \
    "$(winepath -w "$(realpath "$file")")"
