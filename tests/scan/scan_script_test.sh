#!/usr/bin/env bash
# scripts/scan.sh as a person types it: its help, its one-line refusals (a
# folder, a missing file, options in any place), its stages, a file whose
# path is 290 characters long scanned as it is, the Result window first and
# the registration and notice only when asked.
#
#   tests/scan/scan_script_test.sh BUILD_FOLDER
#
# Runs after the tests' Wine server has stopped: scan.sh stops the prefix's
# server when it ends.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export QVR_BUILD_DIR=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# shows PATTERN FILE: FILE has a line that matches, or is empty when
# PATTERN is.
shows() {
    if [[ -z $1 ]]; then [[ ! -s $2 ]]; else grep -qE -- "$1" "$2"; fi
}

# expect NAME STATUS STDOUT_PATTERN STDERR_PATTERN -- ARGUMENT...
expect() {
    local name=$1 status=$2 out=$3 err=$4 got
    shift 5
    "$root/scripts/scan.sh" "$@" >"$work/out" 2>"$work/err" </dev/null
    got=$?
    if [[ $got -ne $status ]] || ! shows "$out" "$work/out" || ! shows "$err" "$work/err"; then
        echo "FAILED: $name: status $got (want $status)"
        sed 's/^/  out: /' "$work/out"
        sed 's/^/  err: /' "$work/err"
        failures=$((failures + 1))
    else
        echo "passed: $name"
    fi
}

mkdir "$work/folder"
deep=$work/$(printf 'd%.0s' {1..100})/$(printf 'e%.0s' {1..100})
mkdir -p "$deep"
long=$deep/$(printf 'f%.0s' $(seq $((290 - ${#deep} - 1))))
cp "$QVR_BUILD_DIR/bin/QVR_Hem.hem" "$long"
[[ ${#long} -eq 290 ]] || { echo "FAILED: the long path has ${#long} characters"; exit 1; }

expect "--help" 0 '^usage: scripts/scan.sh \[--verbose\] \[--window\] \[FILE\]' '' -- --help
expect "--help tells --verbose" 0 '^  --verbose   then print the module.s registration' '' -- --help
expect "-h" 0 '^usage: scripts/scan.sh' '' -- -h
expect "help after FILE" 0 '^usage:' '' -- "$long" --help
expect "a folder" 2 '' "^scan.sh: is a directory, not a file: $work/folder\$" -- "$work/folder"
expect "a missing file" 2 '' "^scan.sh: no such file: $work/none\$" -- "$work/none"
expect "an unknown option" 2 '' '^scan.sh: unknown option: --fast \(see --help\)$' -- --fast
expect "two files" 2 '' '^scan.sh: one FILE at a time, not 2' -- "$long" "$long"
DISPLAY='' expect "--window after FILE" 1 '' \
    '^scan.sh: --window needs an X display: DISPLAY is not set$' -- "$long" --window
expect "a 290-character path" 0 '^  PE32 executable \(DLL\) for i386' "^scan.sh: scanning $long\$" \
    -- "$long"
cp "$work/err" "$work/stages"
# The Result window first, nothing of the registration or the notice.
if [[ $(head -1 "$work/out") != Result ]] || grep -qE '^record:' "$work/out" ||
    grep -qE '^(notice|entry result)' "$work/err"; then
    echo "FAILED: the Result first, alone"
    sed 's/^/  out: /' "$work/out"
    sed 's/^/  err: /' "$work/err"
    failures=$((failures + 1))
else
    echo "passed: the Result first, alone"
fi
expect "--verbose" 0 '^record: +size 268, version fields' '^notice: Reading from QVR, please wait' \
    -- --verbose "$long"
[[ $(head -1 "$work/out") == Result ]] || { echo "FAILED: --verbose: the Result first"; failures=$((failures + 1)); }
# Each stage in one line, in order, as it starts.
stages='scan.sh: building the module, the scanner and the host|scan.sh: preparing Wine|'
stages+='scan.sh: scanning .*|'
if ! grep -vE '^(installing|notice|entry result)' "$work/stages" | head -3 | tr '\n' '|' |
    grep -qx "$stages"; then
    echo "FAILED: the stages"
    sed 's/^/  err: /' "$work/stages"
    failures=$((failures + 1))
else
    echo "passed: the stages"
fi
exit $((failures > 0))
