#!/usr/bin/env bash
# qvrc.exe on what is not a file: a FIFO (which a read could wait on for
# ever) and a character device give one worded error line and exit 1, with
# no writer ever opening the FIFO. The timeout only bounds a hang.
#
#   tests/qvrc/windows/special_files.sh BINARY_FOLDER
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/fifo"
fail=0
check() {
    local file=$1 expected=$2 out status=0
    out=$(timeout 60 wine "$bin/qvrc.exe" "$file" 2>/dev/null) || status=$?
    if [[ $out != "$expected"$'\r' || $status -ne 1 ]]; then
        echo "special_files: $file: exit $status, printed: $out" >&2
        fail=1
    fi
}
check "Z:${work//\//\\}\\fifo" "error: cannot open (a pipe or FIFO, not a file): Z:${work//\//\\}\\fifo"
check 'Z:\dev\null' 'error: cannot open (a device, not a file): Z:\dev\null'
exit $fail
