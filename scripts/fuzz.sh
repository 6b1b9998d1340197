#!/usr/bin/env bash
# Builds the scanner's parser natively with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, seeds it with the tests' fixtures (those built
# in code, and the real tools' files in the build's fixtures folder beside
# WORK_FOLDER) and fuzzes it for a bounded time. Any crash, leak or
# undefined behaviour fails.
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

rm -rf "$work/objects"  # no object of a removed source may linger
mkdir -p "$work/objects"
built=$(cd "$work/.." && pwd)/fixtures
flags=(-std=c++20 -g -O1 -I"$root/tools/qvrc" -I"$root/tests/qvrc" -I"$root/tests")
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
clang++ "${flags[@]}" "$root/tests/qvrc/fixtures.cpp" "$root/tests/qvrc/damage.cpp" \
    "$root/tests/qvrc/systems_fixtures.cpp" \
    "$root/tests/qvrc/windows_data_fixtures.cpp" \
    "$root/tests/qvrc/write_corpus.cpp" \
    -o "$work/write_corpus"

rm -rf "$work/seeds" "$work/corpus"
mkdir -p "$work/seeds" "$work/corpus"
# With the real toolchains' fixtures that the build made, where there are
# any, and the hostile variants made of them.
if [[ -d $built ]]; then
    "$work/write_corpus" "$work/seeds" "$built/"
else
    "$work/write_corpus" "$work/seeds"
fi
# Rules and a file in one input, for the rules' parser and matcher.
for file in "$work/seeds"/pe* "$built/installers"/*.exe; do
    [[ -f $file ]] || continue
    { cat "$root/tests/qvrc/example.rules"; printf '\xffRULES\xff'; cat "$file"; } \
        >"$work/seeds/rules-$(basename "$file")"
done
seeds=(seeds)
[[ -d $built ]] && seeds+=("$built")
# Damaged copies of the programs that real toolchains built.
if [[ -d $built ]]; then
    clang++ "${flags[@]}" "$root/tests/qvrc/write_damaged.cpp" -o "$work/write_damaged"
    "$work/write_damaged" "$built" "$work/seeds"
fi
cd "$work"
./fuzz_scan -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 corpus "${seeds[@]}" 2>&1 | tail -n 25
