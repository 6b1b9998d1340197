#!/usr/bin/env bash
# Builds the scanner's parser natively with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, seeds it with the tests' fixtures and fuzzes
# it for a bounded time. Any crash, leak or undefined behaviour fails.
#
#   scripts/fuzz.sh [SECONDS] [WORK_FOLDER] [FIXTURES_FOLDER]
#
# FIXTURES_FOLDER (default: fixtures/ beside the work folder) holds the real
# files the build made; they and their damaged variants seed the run too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
work=${2:-${QVR_BUILD_DIR:-$root/build}/fuzz}
fixtures=${3:-$(dirname "$work")/fixtures}

mkdir -p "$work/objects"
flags=(-std=c++20 -g -O1 -I"$root/tools/qvrc" -I"$root/tests/qvrc")
sanitize=(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)

sources=()
for source in "$root"/tools/qvrc/*.cpp; do
    [[ $(basename "$source") == main.cpp ]] || sources+=("$source")
done
printf '%s\n' "${sources[@]}" "$root/tools/qvrc/fuzz/fuzz_scan.cpp" |
    xargs -P "$(nproc)" -I{} sh -c \
        'clang++ "$@" -c "{}" -o "'"$work"'/objects/$(basename "{}" .cpp).o"' _ \
        "${flags[@]}" "${sanitize[@]}"
clang++ -fsanitize=fuzzer,address,undefined "$work"/objects/*.o -o "$work/fuzz_scan"
clang++ "${flags[@]}" "$root/tests/qvrc/fixtures.cpp" "$root/tests/qvrc/damage.cpp" \
    "$root/tests/qvrc/write_corpus.cpp" \
    -o "$work/write_corpus"

rm -rf "$work/seeds" "$work/corpus"
mkdir -p "$work/seeds" "$work/corpus"
"$work/write_corpus" "$work/seeds" "$fixtures"
cd "$work"
./fuzz_scan -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 corpus seeds 2>&1 | tail -n 25
