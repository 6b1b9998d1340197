#!/usr/bin/env bash
# Runs one Windows test program under Wine for CTest, its output going
# through a file that is shown as it grows.
#
#   scripts/wine-test.sh WINE PROGRAM [ARGUMENT ...]
#
# A Wine process hands its Unix standard error to every process it starts,
# Wine's own helpers included (a desktop, a service started on demand), and
# CTest waits for its pipe to close: one helper that lives on would hold the
# test until the prefix's server stops, long after the program ended. So
# only this script and `tail` hold CTest's pipe. What still holds the file
# once the program has ended is named; a program of ours among it fails the
# test, since nothing we start may outlive its test.
set -uo pipefail
if [[ $# -lt 2 ]]; then
    echo "usage: $0 WINE PROGRAM [ARGUMENT ...]" >&2
    exit 2
fi
log=$(mktemp "${TMPDIR:-/tmp}/wine-test.XXXXXX")
trap 'rm -f "$log"' EXIT

"$@" >"$log" 2>&1 </dev/null &
program=$!
tail -s 0.1 -n +1 -f --pid="$program" "$log"
wait "$program"
status=$?

# Command lines of the processes other than this one that hold the file.
holders() {
    local fd process
    for fd in /proc/[0-9]*/fd/*; do
        [[ $fd -ef $log ]] || continue
        process=${fd%/fd/*}
        [[ ${process#/proc/} == "$$" ]] && continue
        tr '\0' ' ' <"$process/cmdline" 2>/dev/null && echo
    done | sort -u
}

# Wine's own programs: its server, its debugger and what lives in the
# prefix's system folder.
ours() {
    grep -v -i -E '^(/usr/lib/wine/|winedbg|C:\\windows\\)' || true
}

left=
for _ in $(seq 30); do
    all=$(holders)
    left=$(ours <<<"$all")
    [[ -z $left ]] && break
    sleep 0.1
done
if [[ -n $all && -z $left ]]; then
    # Not a fault of ours; shown with the output of a test that fails.
    echo "$0: Wine's own processes started with this test live on:" >&2
    sed 's/^/  /' <<<"$all" >&2
fi
if [[ -n $left ]]; then
    echo "$0: still running after the test ended:" >&2
    sed 's/^/  /' <<<"$left" >&2
    [[ $status -eq 0 ]] && status=1
fi
exit "$status"
