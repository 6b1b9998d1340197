#!/usr/bin/env bash
# Builds the scanner's parser natively with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, seeds it with the SEED folders given (by
# default the tests' fixtures: the real tools' files in the build's fixtures
# folder and the laid-out and damaged ones in its laid_out folder), and a
# rules file joined to each PE program among them, and fuzzes it for a
# bounded time in WORK_FOLDER (by default build/fuzz). Any crash, leak or
# undefined behaviour fails, and so does a seed folder that was not read
# whole.
#
#   scripts/fuzz.sh [--work WORK_FOLDER] [SECONDS] [SEED_FOLDER...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}
work=$build/fuzz
if [[ ${1:-} == --work ]]; then
    work=$(realpath -m "$2")
    shift 2
fi
seconds=${1:-30}
shift $(($# > 0 ? 1 : 0))
given=("$@")
[[ ${#given[@]} -gt 0 ]] || given=("$build/fixtures" "$build/laid_out")
for folder in "${given[@]}"; do
    [[ -d $folder ]] || { echo "fuzz.sh: no seed folder $folder" >&2; exit 2; }
done
mapfile -t given < <(realpath "${given[@]}")
flags=(-std=c++20 -g -O1 -I"$root/tools/qvrc")
sanitize=(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)

# The scanner's sources as the build lists them (the library's, plus the
# native hash); object names keep their folder, since names repeat across
# folders.
list=$build/qvrc_core_sources.txt
if [[ ! -f $list ]]; then
    echo "fuzz.sh: no $list: configure the build first" >&2
    exit 1
fi
rm -rf "$work/objects"  # no object of a removed source may linger
mkdir -p "$work/objects"
{ cat "$list"; echo "$root/tests/qvrc/fuzz/fuzz_scan.cpp"; } |
    xargs -P "$(nproc)" -I{} sh -c \
        'object=$(realpath --relative-to="'"$root"'" "{}" | tr / _); \
         clang++ "$@" -c "{}" -o "'"$work"'/objects/${object%.cpp}.o"' _ \
        "${flags[@]}" "${sanitize[@]}"
clang++ -fsanitize=fuzzer,address,undefined "$work"/objects/*.o -lcrypto -o "$work/fuzz_scan"

rm -rf "$work/seeds" "$work/corpus"
mkdir -p "$work/seeds" "$work/corpus"
# Rules and a program in one input, for the rules' parser and matcher.
printf MZ >"$work/seeds/mz"
while IFS= read -r -d '' file; do
    if cmp -s -n 2 "$file" "$work/seeds/mz"; then
        { cat "$root/tests/qvrc/rules/example.rules"; printf '\xffRULES\xff'; cat "$file"; } \
            >"$work/seeds/rules-$(basename "$file")"
    fi
done < <(find "${given[@]}" -type f -print0)
rm "$work/seeds/mz"
seeds=(seeds "${given[@]}")
# libFuzzer passes over empty files: they are no seed.
count=$(( $(find "$work/seeds" "${given[@]}" -type f -size +0 | wc -l) ))
echo "fuzz.sh: $count seed files from ${given[*]} and the rules joined to programs"
cd "$work"
./fuzz_scan -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 corpus "${seeds[@]}" >log.txt 2>&1 || status=$?
tail -n 25 log.txt
[[ ${status:-0} -eq 0 ]] || exit "$status"
# libFuzzer says how many files its corpus folders gave it: every seed.
read_files=$(sed -n 's/^INFO: seed corpus: files: \([0-9]*\) .*/\1/p' log.txt | head -1)
if [[ $read_files != "$count" ]]; then
    echo "fuzz.sh: libFuzzer read ${read_files:-no} seed files of $count" >&2
    exit 1
fi
