#!/usr/bin/env bash
# What the search for the files inside a file costs: a scan with the
# entropy (which the search rides on) of 1 GiB files of three kinds, and
# the files per second of `qvrc --json --jobs=1` over a corpus of real
# files with and without the entropy; each against a BASELINE scanner (one
# built without the search, say), the two run in turn, best of three: the
# figures in docs/benchmarks.md.
#
#   bench/holds_bench.sh WORK_FOLDER CORPUS_FOLDER -- QVRC [WRAPPER...] [-- BASELINE [WRAPPER...]]
#
# The 1 GiB files: noise (AES-CTR of zeros), zeros, and programs: Wine's
# DLLs one after another, whose marks are many and whose objects (each DLL
# and what it holds) are proved. Each is made once in WORK_FOLDER and kept.
set -euo pipefail
work=$1 corpus=$2
if [[ ${3:-} != -- ]]; then
    echo "usage: $0 WORK_FOLDER CORPUS_FOLDER -- QVRC [WRAPPER...] [-- BASELINE [WRAPPER...]]" >&2
    exit 2
fi
shift 3
program=() baseline=()
while [[ $# -gt 0 && $1 != -- ]]; do program+=("$1"); shift; done
[[ $# -gt 0 ]] && shift && baseline=("$@")
gib=$((1 << 30))
mkdir -p "$work"

make_file() { # NAME: the 1 GiB file of that kind, made once
    local file=$work/$1.bin
    [[ -s $file && $(stat -c %s "$file") == "$gib" ]] && return
    case $1 in
        noise) openssl enc -aes-128-ctr -nosalt -K 000102030405060708090a0b0c0d0e0f \
                   -iv 01000000000000000000000000000000 -in /dev/zero 2>/dev/null |
                   head -c "$gib" >"$file" || true ;;
        zeros) head -c "$gib" /dev/zero >"$file" ;;
        programs)
            : >"$file"
            while (($(stat -c %s "$file") < gib)); do
                find /usr/lib/i386-linux-gnu/wine/i386-windows -name '*.dll' -size -4M |
                    sort | xargs cat >>"$file"
            done
            truncate -s "$gib" "$file" ;;
    esac
}

# The best of three wall times of a command, in seconds.
best_of_three() {
    local best= real
    TIMEFORMAT=%R
    for round in 1 2 3; do
        real=$({ time "$@" >/dev/null 2>&1 || true; } 2>&1)
        if [[ -z $best ]] || awk "BEGIN {exit !($real < $best)}"; then best=$real; fi
    done
    echo "$best"
}

searched() { # SCANNER... FILE: what its --json says of the search
    "$@" --json 2>/dev/null | /usr/bin/python3 -c '
import json, sys
try:
    scanned = json.loads(sys.stdin.readline())
except ValueError:
    print("-"); sys.exit()
search = scanned.get("holds_search")
if search is None:
    print("(no search)")
else:
    print("%d objects, searched %d MiB, complete %s" % (len(scanned["holds"]),
          search["searched"] >> 20, search["complete"]))'
}

echo "1 GiB files, qvrc FILE -showentropy:yes, best of 3 (seconds): ${program[*]##*/}" \
    "${baseline:+against ${baseline[*]##*/}}"
printf '%-10s %8s %9s  %s\n' file scan baseline "what the search did"
for kind in noise zeros programs; do
    make_file "$kind"
    file=$work/$kind.bin
    cat "$file" >/dev/null  # into the page cache
    ours= theirs=-
    for round in 1 2 3; do  # in turn, so that the machine's load falls on both
        t=$(best_of_three "${program[@]}" "$file" -showentropy:yes)
        [[ -z $ours ]] || awk "BEGIN {exit !($t < $ours)}" && ours=$t
        if [[ ${#baseline[@]} -gt 0 ]]; then
            t=$(best_of_three "${baseline[@]}" "$file" -showentropy:yes)
            [[ $theirs == - ]] || awk "BEGIN {exit !($t < $theirs)}" && theirs=$t
        fi
    done
    printf '%-10s %8s %9s  %s\n' "$kind" "$ours" "$theirs" "$(searched "${program[@]}" "$file")"
done

# The corpus: files per second on one thread, with the entropy and without.
files=$(find "$corpus" -type f | wc -l)
"${program[@]}" --json "$corpus" >/dev/null 2>&1 || true  # into the page cache
echo "$files files of $corpus, qvrc --json --jobs=1, best of 3 (files per second)"
printf '%-22s %8s %9s\n' options scan baseline
for options in "" "-showentropy:no"; do
    rate() { # SCANNER...
        local t
        t=$(best_of_three taskset -c 0 "$@" --json --jobs=1 $options "$corpus")
        awk "BEGIN {printf \"%d\", $files / $t}"
    }
    ours=$(rate "${program[@]}") theirs=-
    [[ ${#baseline[@]} -gt 0 ]] && theirs=$(rate "${baseline[@]}")
    printf '%-22s %8s %9s\n' "${options:-(entropy)}" "$ours" "$theirs"
done
