#!/usr/bin/env bash
# Writes what the scanner says about every file under the given folders into
# one sorted file, keyed by each file's SHA-256 rather than its path: a diff
# of two snapshots taken before and after a change is the proof that no
# output changed, even when the change moved the files.
#
#   scripts/output-snapshot.sh [--scanner PROGRAM] [--sample N] [--jobs N] OUTPUT FOLDER|FILE...
#
# PROGRAM defaults to the native scanner (built by scripts/build-linux.sh);
# a .exe runs under Wine, in the build's prefix unless WINEPREFIX is set.
# --sample N keeps the first N distinct files in order of their hashes, so
# that a sample names the same files wherever they lie. For each distinct
# file: the default output, the output with -showerrors:yes
# -showentropy:yes (as the module runs it) and the --json line, each with
# its exit code and size. Every file is scanned under one fixed name, so
# that its path takes no part in what is compared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}

scanner= sample= jobs=$(($(nproc) < 8 ? $(nproc) : 8))
while [[ $# -gt 0 ]]; do
    case $1 in
        --scanner) scanner=$(realpath "$2"); shift 2 ;;
        --sample) sample=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --*) echo "output-snapshot.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
if [[ $# -lt 2 ]]; then
    sed -n 's/^#   //p' "$0" >&2
    exit 2
fi
output=$(realpath -m "$1")
shift
folders=()  # absolute, for the links that give every file one name
for folder in "$@"; do folders+=("$(realpath "$folder")"); done
[[ -n $scanner ]] || scanner=$("$root/scripts/build-linux.sh")

work=$(mktemp -d "${TMPDIR:-/tmp}/output-snapshot.XXXXXX")
trap 'rm -rf "$work"' EXIT
run=("$scanner")
if [[ $scanner == *.exe ]]; then
    export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all
    "$root/scripts/wine-server.sh" start
    trap 'rm -rf "$work"; wineserver -k >/dev/null 2>&1 || true' EXIT
    run=(wine "$scanner")
fi

# One path for each distinct content, the first in path order; NUL ends
# every entry, since a fixture's name may hold any byte.
find "${folders[@]}" -type f -print0 | sort -z | xargs -0 -r sha256sum -z |
    sort -z -s -k1,1 -u >"$work/files"
if [[ -n $sample ]]; then
    head -z -n "$sample" "$work/files" >"$work/sampled"
    mv "$work/sampled" "$work/files"
fi
mkdir "$work/blocks"

# One file's block: its hash, then for each way of running its exit code,
# the size of what it wrote and that, standard error too, byte for byte.
scan_one() {
    local hash=${1%%  *} path=${1#*  } place options status
    place=$(mktemp -d "$work/scan.XXXXXX")
    ln -s "$path" "$place/file"
    {
        echo "== $hash"
        for options in "" "-showerrors:yes -showentropy:yes" "--json"; do
            status=0
            # shellcheck disable=SC2086  # the options are words
            (cd "$place" && "${run[@]}" $options file </dev/null >"$place/out" 2>&1) || status=$?
            echo "-- ${options:-(defaults)}: exit $status, $(stat -c %s "$place/out") bytes"
            cat "$place/out"
            echo
        done
    } >"$work/blocks/$hash"
    rm -rf "$place"
}
run_words=$(printf '%q ' "${run[@]}")
export -f scan_one
export work run_words

xargs -0 -r -P "$jobs" -n 1 bash -c 'eval "run=($run_words)"; scan_one "$1"' _ <"$work/files"

find "$work/blocks" -type f -printf '%f\n' | sort | sed "s|^|$work/blocks/|" |
    xargs -r cat >"$output"
echo "output-snapshot.sh: $(tr -cd '\0' <"$work/files" | wc -c) distinct files into $output" >&2
