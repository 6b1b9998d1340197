#!/usr/bin/env bash
# Builds and runs a benchmark under Wine:
#   scripts/bench.sh runner [ROUNDS]        the process runner against plain calls
#   scripts/bench.sh scanner [MiB ...]      the scanner against a plain read
#   scripts/bench.sh rules [FILE [N]]       a scan with N user rules more (300)
#   scripts/bench.sh worst-rules [N [MiB]]  N worst-case rules on a program of MiB (3000, 10)
#   scripts/bench.sh startup [--entropy] [ROUNDS]
#                                           a scan of 200 real files against a do-nothing program
#   scripts/bench.sh bytes [FILE ...]       bytes a scan reads against the file's size
#   scripts/bench.sh search [MiB]           the byte search against a loop and memchr
#   scripts/bench.sh json [COPIES]          qvrc --json's files per second, one core
#                                           against all, native and under Wine
#   scripts/bench.sh peers [ROUNDS]         the native scanner against file: start-up, a
#                                           process a file and 1,000 files in one, by family
#   scripts/bench.sh tree [FOLDER [ROUNDS [OPTION...]]]
#                                           qvrc --json FOLDER (/usr) on 1, 2, 4, 8 and
#                                           every thread against parallel file -b
#   scripts/bench.sh allocations [QVRC]     calls to the allocator per file (and QVRC's)
#   scripts/bench.sh holds [BASELINE_NATIVE BASELINE_EXE]
#                                           1 GiB files and a corpus with and without
#                                           the entropy (and the search on it), native
#                                           and under Wine, against another scanner
# Each ends with the machine's load.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/environment.sh"
build=${QVR_BUILD_DIR:-$root/build}
which=${1:-runner}
shift || true
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
# What the benchmarks make lies in the build folder.
export TMPDIR=$build/tmp
mkdir -p "$TMPDIR"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$root/scripts/wine-server.sh" start

# 200 real files of every kind: Wine's own programs and libraries, the
# system's shared libraries and the build's fixtures, every few of each in
# name order so that each kind's range of sizes comes in.
real_files() {
    cmake --build "$build" --target qvr_fixtures >/dev/null
    # (awk counts, not head: head ending early would end the pipeline with SIGPIPE)
    {
        find "$wine_dlls" -type f | sort | awk 'NR % 7 == 1 && ++n <= 100'
        find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' | sort |
            awk 'NR % 5 == 1 && ++n <= 50'
        find "$build/fixtures" -type f -size +0 | sort | awk '++n <= 50'
    } | while read -r file; do windows_path "$file"; done
}

case $which in
runner) wine "$build/bin/runner_bench.exe" "$@" ;;
scanner) wine "$build/bin/scanner_bench.exe" "$@" ;;
rules)
    cmake --build "$build" --target fixtures_rules >/dev/null
    file=${1:-$build/fixtures/rules/nsis-setup.exe}
    wine "$build/bin/rules_bench.exe" "$(winepath -w "$file")" "${@:2}" ;;
worst-rules)
    cmake --build "$build" --target fixtures_pe >/dev/null
    wine "$build/bin/rules_bench.exe" --worst "$(winepath -w "$build/fixtures/pe/mingw32.exe")" "$@" ;;
startup)
    list=$build/startup_files.txt
    real_files >"$list"
    entropy=()
    [[ ${1:-} == --entropy ]] && { entropy=(--entropy); shift; }
    wine "$build/bin/startup_bench.exe" "${entropy[@]}" "$(winepath -w "$list")" "$@" ;;
bytes)
    if [[ $# == 0 ]]; then  # the largest libraries Wine has
        mapfile -t files < <(find "$wine_dlls" -name '*.dll' -size +5M | sort)
        set -- "${files[@]}"
    fi
    args=()
    for file in "$@"; do args+=("$(windows_path "$file")"); done
    wine "$build/bin/bytes_bench.exe" "${args[@]}" ;;
search) wine "$build/bin/search_bench.exe" "$@" ;;
json)
    native=$("$root/scripts/build-linux.sh" "$build/linux" qvrc)
    "$root/bench/json_bench.sh" "$build/fixtures" "${1:-40}" -- "$native"
    "$root/bench/json_bench.sh" "$build/fixtures" "${1:-40}" -- wine "$build/bin/qvrc.exe" ;;
peers)
    native=$("$root/scripts/build-linux.sh" "$build/linux" qvrc)
    python3 "$root/bench/peers_bench.py" startup "$native"
    python3 "$root/bench/peers_bench.py" process "$native" "$build/fixtures" "${1:-3}"
    python3 "$root/bench/peers_bench.py" batch "$native" "$build/fixtures" "${1:-3}" ;;
tree)
    native=$("$root/scripts/build-linux.sh" "$build/linux" qvrc)
    python3 "$root/bench/peers_bench.py" tree "$native" "${1:-/usr}" "${2:-3}" "${@:3}" ;;
allocations)
    native=$("$root/scripts/build-linux.sh" "$build/linux" qvrc)
    python3 "$root/bench/peers_bench.py" allocations "$native" "$build/fixtures" "$@" ;;
holds)
    native=$("$root/scripts/build-linux.sh" "$build/linux" qvrc)
    cmake --build "$build" --target qvr_fixtures >/dev/null
    "$root/bench/holds_bench.sh" "$build/tmp/holds" "$build/fixtures" -- "$native" \
        ${1:+-- "$1"}
    "$root/bench/holds_bench.sh" "$build/tmp/holds" "$build/fixtures" -- wine "$build/bin/qvrc.exe" \
        ${2:+-- wine "$2"} ;;
*)
    echo "usage: $0 runner|scanner|rules|worst-rules|startup|bytes|search|json|peers|tree|" \
        "allocations|holds [...]" >&2
    exit 2 ;;
esac
echo "load: $(uptime)"
