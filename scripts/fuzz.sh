#!/usr/bin/env bash
# Builds the scanner's parser natively with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, seeds it with the tests' fixtures (the real
# tools' files in the build's fixtures folder beside WORK_FOLDER, and the
# laid-out and damaged ones in the laid_out folder beside it) and fuzzes it
# for a bounded time. Any crash, leak or undefined behaviour fails.
#
#   scripts/fuzz.sh [SECONDS] [WORK_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
work=${2:-${QVR_BUILD_DIR:-$root/build}/fuzz}

rm -rf "$work/objects"  # no object of a removed source may linger
mkdir -p "$work/objects"
built=$(cd "$work/.." && pwd)/fixtures
laid_out=$(cd "$work/.." && pwd)/laid_out
flags=(-std=c++20 -g -O1 -I"$root/tools/qvrc")
sanitize=(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)

# The scanner's sources as the build lists them (the library's, plus the
# native hash); object names keep their folder, since names repeat across
# folders.
list=$(dirname "$work")/qvrc_core_sources.txt
if [[ ! -f $list ]]; then
    echo "fuzz.sh: no $list: configure the build first" >&2
    exit 1
fi
{ cat "$list"; echo "$root/tests/qvrc/fuzz/fuzz_scan.cpp"; } |
    xargs -P "$(nproc)" -I{} sh -c \
        'object=$(realpath --relative-to="'"$root"'" "{}" | tr / _); \
         clang++ "$@" -c "{}" -o "'"$work"'/objects/${object%.cpp}.o"' _ \
        "${flags[@]}" "${sanitize[@]}"
clang++ -fsanitize=fuzzer,address,undefined "$work"/objects/*.o -lcrypto -o "$work/fuzz_scan"

rm -rf "$work/seeds" "$work/corpus"
mkdir -p "$work/seeds" "$work/corpus"
# Rules and a file in one input, for the rules' parser and matcher.
for file in "$laid_out"/*/pe* "$built"/rules/*.exe; do
    [[ -f $file ]] || continue
    { cat "$root/tests/qvrc/rules/example.rules"; printf '\xffRULES\xff'; cat "$file"; } \
        >"$work/seeds/rules-$(basename "$file")"
done
seeds=(seeds)
for folder in "$built" "$laid_out"; do
    [[ -d $folder ]] && seeds+=("$folder")
done
cd "$work"
./fuzz_scan -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 corpus "${seeds[@]}" 2>&1 | tail -n 25
