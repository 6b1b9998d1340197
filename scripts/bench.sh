#!/usr/bin/env bash
# Builds and runs a benchmark under Wine:
#   scripts/bench.sh runner [ROUNDS]     the process runner against plain calls
#   scripts/bench.sh scanner [MiB ...]   the scanner against a plain read
#   scripts/bench.sh rules [FILE [N]]    a scan with N user rules more (300)
#   scripts/bench.sh json [COPIES]       qvrc --json's files per second, one core
#                                        against all, native and under Wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}
which=${1:-runner}
shift || true

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$root/scripts/wine-server.sh" start
case $which in
runner) wine "$build/bin/runner_bench.exe" "$@" ;;
scanner) wine "$build/bin/scanner_bench.exe" "$@" ;;
rules)
    cmake --build "$build" --target installer_fixtures >/dev/null
    file=${1:-$build/fixtures/installers/nsis-setup.exe}
    wine "$build/bin/rules_bench.exe" "$(winepath -w "$file")" "${@:2}" ;;
json)
    native=$("$root/scripts/build-linux.sh" "$build/linux" qvrc)
    "$root/bench/json_bench.sh" "$build/fixtures" "${1:-40}" -- "$native"
    "$root/bench/json_bench.sh" "$build/fixtures" "${1:-40}" -- wine "$build/bin/qvrc.exe" ;;
*) echo "usage: $0 runner [ROUNDS] | scanner [MiB ...] | rules [FILE [N]] | json [COPIES]" >&2
   exit 2 ;;
esac
