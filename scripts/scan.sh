#!/usr/bin/env bash
# The module's job end to end: install and build what a scan needs, lay out
# the module with its scanner, and run the reference host with it on FILE (by
# default the module file itself), showing the lines of the "Result" window;
# with --window, in real windows on the X display. Each stage says itself in
# one line on standard error as it starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/environment.sh"
build=${QVR_BUILD_DIR:-$root/build}
dist=$build/dist

usage() {
    cat <<EOF
usage: scripts/scan.sh [--window] [FILE]

Builds the module, its scanner and the reference host (installing the
Debian packages they need first), lays them out in build/dist/ and runs the
host with the module on FILE, a path of this machine (by default the built
module file itself). Prints the module's registration, then the "Result"
window: its title and each line.

  --window    show the scan in real windows on the X display (DISPLAY)
  -h, --help  show this help
EOF
}

fail() {
    echo "scan.sh: $1" >&2
    exit "${2:-2}"
}

# A local display :N is there when its socket is.
check_display() {
    local display=${DISPLAY:-} number
    number=${display#:}
    number=${number%%.*}
    if [[ -z $display ]]; then
        fail "--window needs an X display: DISPLAY is not set" 1
    elif [[ $display == :* && ! -S /tmp/.X11-unix/X$number ]]; then
        fail "--window needs an X display: there is none at $display" 1
    fi
}

mode=()
files=()
while [[ $# -gt 0 ]]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --window) mode=(--window) ;;
    --) shift; files+=("$@"); break ;;
    -?*) fail "unknown option: $1 (see --help)" ;;
    *) files+=("$1") ;;
    esac
    shift
done
[[ ${#files[@]} -le 1 ]] || fail "one FILE at a time, not ${#files[@]} (see --help)"
[[ ${#mode[@]} -eq 0 ]] || check_display

file=${files[0]:-}
if [[ -n $file ]]; then
    [[ ! -d $file ]] || fail "is a directory, not a file: $file"
    [[ -e $file ]] || fail "no such file: $file"
    [[ -f $file ]] || fail "not a regular file: $file"
    [[ -r $file ]] || fail "cannot read: $file"
fi

"$root/scripts/install-deps.sh" scan
echo "scan.sh: building the module, the scanner and the host" >&2
"$root/scripts/build.sh" --without-tests QVR_Hem qvrc hemhost
rm -rf "$dist"
cmake --install "$build" --prefix "$dist" >/dev/null
file=${file:-$dist/QVR_Hem.hem}

echo "scan.sh: preparing Wine" >&2
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
# Wine reads file names in the locale's character set; the plain C locale of
# a minimal system has no letters beyond ASCII.
if [[ $(locale charmap 2>/dev/null) == ANSI_X3.4-1968 ]]; then
    export LC_ALL=C.UTF-8
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$root/scripts/wine-server.sh" start

echo "scan.sh: scanning $file" >&2
wine "$build/bin/hemhost.exe" "${mode[@]}" "$(windows_path "$dist/QVR_Hem.hem")" \
    "$(windows_path "$file")"
