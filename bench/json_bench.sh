#!/usr/bin/env bash
# Files per second of `qvrc --json` over a folder of real files, on one
# core (one thread, pinned with taskset, since the entropy count of a large
# file takes threads of its own) and on more threads, up to every core: the
# figures in docs/benchmarks.md.
#
#   bench/json_bench.sh FIXTURES_FOLDER [COPIES] -- QVRC [WRAPPER...]
#
# The corpus is the small fixtures (up to 1 MiB; each family's in its
# folder) copied COPIES times (40: some 5000 files) plus
# the large ones once. Each count of threads runs
# three times, warm, and the best run counts; "cores busy" is its processor
# time over its wall time. Other load on the machine shows in the figures.
set -euo pipefail
fixtures=$1
copies=${2:-40}
if [[ ${3:-} != -- ]]; then
    echo "usage: $0 FIXTURES_FOLDER [COPIES] -- QVRC [WRAPPER...]" >&2
    exit 2
fi
shift 3
program=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((copy = 0; copy < copies; ++copy)); do
    mkdir -p "$work/corpus/copy$copy"
    size=$((copy == 0 ? 1 << 40 : 1 << 20))
    # Each family's folder kept: two families may have files of one name.
    (cd "$fixtures" && find . -type f -size -$((size + 1))c \
        -exec cp --parents -t "$work/corpus/copy$copy" {} +)
done
files=$(find "$work/corpus" -type f | wc -l)
megabytes=$(du -sm --apparent-size "$work/corpus" | cut -f1)
"${program[@]}" --json "$work/corpus" >/dev/null || true  # into the page cache

cores=$(nproc)
echo "$files files, $megabytes MiB, $cores cores: ${program[*]##*/} ($(cut -d' ' -f1-3 /proc/loadavg) load)"
printf '%14s %10s %9s %11s\n' threads files/s speed-up cores-busy
TIMEFORMAT='%R %U %S'
single=
for jobs in one 2 4 8 "$cores"; do
    pin=()
    if [[ $jobs == one ]]; then
        jobs=1 pin=(taskset -c 0)
    fi
    ((jobs <= cores)) || continue
    best=
    for round in 1 2 3; do
        # real, user and system seconds of the run
        read -r real user system < <({ time "${pin[@]}" "${program[@]}" --json --jobs="$jobs" \
            "$work/corpus" >/dev/null || true; } 2>&1)
        if [[ -z $best ]] || awk "BEGIN {exit !($real < $best)}"; then
            best=$real busy=$(awk "BEGIN {printf \"%.1f\", ($user + $system) / $real}")
        fi
    done
    rate=$(awk "BEGIN {printf \"%d\", $files / $best}")
    single=${single:-$rate}
    speedup=$(awk "BEGIN {printf \"%.1fx\", $rate / $single}")
    printf '%14s %10s %9s %11s\n' "$jobs${pin:+ (1 core)}" "$rate" "$speedup" "$busy"
done
