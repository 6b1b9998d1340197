#!/usr/bin/env bash
# The module's job end to end: install and build what a scan needs, lay out
# the module with its scanner, and run the reference host with it on FILE (by
# default the module file itself), showing the "Result" window first: its
# title and lines; with --verbose, the module's registration and the
# please-wait notice after it; with --window, in real windows on the X
# display. Each stage says itself in one line on standard error as it starts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/environment.sh"
build=${QVR_BUILD_DIR:-$root/build}
dist=$build/dist

usage() {
    cat <<EOF
usage: scripts/scan.sh [--verbose] [--window] [FILE]

Builds the module, its scanner and the reference host (installing the
Debian packages they need first), lays them out in build/dist/ and runs the
host with the module on FILE, a path of this machine (by default the built
module file itself). Prints the "Result" window the module shows: its title
and each line.

  --verbose   then print the module's registration with the host, and the
              please-wait notice and the entry's result on standard error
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
verbose=
while [[ $# -gt 0 ]]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --window) mode=(--window) ;;
    --verbose) verbose=1 ;;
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
host_out=$(mktemp) host_err=$(mktemp)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -f "$host_out" "$host_err"' EXIT
"$root/scripts/wine-server.sh" start

echo "scan.sh: scanning $file" >&2
status=0
wine "$build/bin/hemhost.exe" "${mode[@]}" "$(windows_path "$dist/QVR_Hem.hem")" \
    "$(windows_path "$file")" >"$host_out" 2>"$host_err" || status=$?
# The host prints the module's registration, a blank line, then the window
# (CR LF lines, as a Windows program does); the notice and the entry's
# result go to standard error. The window first, what a user came for; the
# rest when asked, and the host's own complaints always.
sed -i 's/\r$//' "$host_out" "$host_err"
sed '1,/^$/d' "$host_out"
if [[ -n $verbose ]]; then
    echo
    sed '/^$/,$d' "$host_out"
    cat "$host_err" >&2
else
    grep -vE '^(notice: |notice closed$|entry result: )' "$host_err" >&2 || true
fi
exit "$status"
