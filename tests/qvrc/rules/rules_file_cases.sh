#!/usr/bin/env bash
# The Linux and the Windows scanner on each rules file that is there but
# cannot be read (the cases of make_rules_cases.sh): both say the same
# words, the expected ones, and each answers within a second of its answer
# with no rules file at all, a FIFO included (a read of it would wait for
# ever; the timeout only bounds such a hang).
#
#   rules_file_cases.sh CASES_FOLDER LINUX_QVRC WINDOWS_QVRC_EXE
set -uo pipefail
cases=$1 linux=$2 windows=$3
work=$(mktemp -d)
trap 'rm -rf "$work"; rm -f "$cases"/*/qvrc-linux "$cases"/*/qvrc-windows.exe' EXIT
printf '\x01\x02 EXLANG/7.1 \x03\x04' >"$work/sample.bin"
sample_windows="Z:${work//\//\\}\\sample.bin"
failures=0

declare -A expected=(
    [none]=''
    [readable]='built with: Example Lang 7.1'
    [folder]='problem: qvrc.rules not read: a directory'
    [fifo]='problem: qvrc.rules not read: not a file (a pipe or a device)'
    [socket]='problem: qvrc.rules not read: not a file (a pipe or a device)'
    [device]='problem: qvrc.rules not read: not a file (a pipe or a device)'
    [disk]='problem: qvrc.rules not read: not a file (a pipe or a device)'
    [dangling]='problem: qvrc.rules not read: a link to nothing'
    [unreadable]='problem: qvrc.rules not read: access denied'
    [large]='problem: qvrc.rules not read: larger than 1024 KiB'
)

# run NAME PROGRAM...: the program's output (CRs dropped) in $work/NAME.out,
# its time in seconds in $work/NAME.time.
run() {
    local name=$1 start end
    shift
    start=$(date +%s.%N)
    timeout 30 "$@" 2>/dev/null | tr -d '\r' >"$work/$name.out"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }' >"$work/$name.time"
}

# slower A B: whether A took more than a second longer than B.
slower() {
    awk -v a="$(cat "$work/$1.time")" -v b="$(cat "$work/$2.time")" 'BEGIN { exit !(a > b + 1) }'
}

# both CASE: runs the two programs beside the case's rules file.
both() {
    local folder=$cases/$1
    cp "$linux" "$folder/qvrc-linux"
    cp "$windows" "$folder/qvrc-windows.exe"
    run "$1.linux" "$folder/qvrc-linux" "$work/sample.bin"
    run "$1.windows" wine "$folder/qvrc-windows.exe" "$sample_windows"
}

both none
both none  # the first start of a program may warm caches
for folder in "$cases"/*/; do
    case=$(basename "$folder")
    [[ $case == none ]] && continue
    if [[ -z ${expected[$case]+set} ]]; then
        echo "FAILED: $case: no expected words"
        failures=$((failures + 1))
        continue
    fi
    if [[ $case == unreadable ]] && cat "$folder/qvrc.rules" >/dev/null 2>&1; then
        echo "passed by: $case (this system lets the file be read)"
        continue
    fi
    both "$case"
    # A run slowed by a busy machine, not by the case, is tried once more.
    if slower "$case.linux" none.linux || slower "$case.windows" none.windows; then both "$case"; fi
    want=$(head -1 "$work/none.linux.out")
    [[ -n ${expected[$case]} ]] && want+=$'\n'${expected[$case]}
    problem=
    if ! cmp -s "$work/$case.linux.out" "$work/$case.windows.out"; then
        problem="the two programs differ"
    elif [[ $(cat "$work/$case.linux.out") != "$want" ]]; then
        problem="not the expected words"
    elif slower "$case.linux" none.linux || slower "$case.windows" none.windows; then
        problem="more than a second slower than with no rules file"
    fi
    if [[ -n $problem ]]; then
        echo "FAILED: $case: $problem"
        echo "  expected: $want" | sed '2,$s/^/            /'
        sed 's/^/  linux:   /' "$work/$case.linux.out"
        sed 's/^/  windows: /' "$work/$case.windows.out"
        echo "  seconds: linux $(cat "$work/$case.linux.time"), windows" \
            "$(cat "$work/$case.windows.time"); with no rules file" \
            "$(cat "$work/none.linux.time"), $(cat "$work/none.windows.time")"
        failures=$((failures + 1))
    else
        echo "passed: $case: ${expected[$case]:-(the first line alone)}"
    fi
done
exit $((failures > 0))
