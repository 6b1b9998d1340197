#!/usr/bin/env bash
# Makes docs/result-window.png, the README's picture, from the current
# build: the window test's picture of the Result window of a real scan (the
# built scanner on the built module's own file, in the windowed host on a
# virtual display), written again in fewer bytes. A release runs it, so
# that the picture shows what that version prints.
#
#   scripts/result-window.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/environment.sh"
build=${QVR_BUILD_DIR:-$root/build}
picture=$build/result-window.png
if [[ $# -gt 0 ]]; then
    echo "usage: scripts/result-window.sh" >&2
    exit 2
fi

# The window test needs GoogleTest and Xvfb, of the tests' packages.
"$root/scripts/install-deps.sh" all
echo "result-window.sh: building the window test and what it runs" >&2
"$root/scripts/build.sh" window_test

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$root/scripts/wine-server.sh" start

echo "result-window.sh: scanning in the windowed host" >&2
rm -f "$picture"
log=$build/result-window.log
if ! "$root/scripts/virtual-display.sh" "$root/scripts/wine-test.sh" wine \
    "$build/bin/window_test.exe" --gtest_filter=WindowHostTest.ScreenshotOfARealScan \
    >"$log" 2>&1 || [[ ! -s $picture ]]; then
    cat "$log" >&2
    echo "result-window.sh: the window test made no picture" >&2
    exit 1
fi
python3 "$root/scripts/small_png.py" "$picture" "$root/docs/result-window.png"
echo "$root/docs/result-window.png"
