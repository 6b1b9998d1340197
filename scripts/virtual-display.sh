#!/usr/bin/env bash
# Runs COMMAND with DISPLAY set to a virtual X display of its own, on a
# free display number, and stops the display when COMMAND ends.
#
#   scripts/virtual-display.sh COMMAND [ARGUMENT ...]
set -euo pipefail
if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARGUMENT ...]" >&2
    exit 2
fi
number=$(mktemp)
# Xvfb picks the number itself and writes it once it accepts clients; it
# keeps none of our output open, so that callers do not wait on it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 </dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 100); do
    [[ -s $number ]] && break
    kill -0 "$server" 2>/dev/null || { echo "$0: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -s $number ]] || { echo "$0: Xvfb gave no display number within 10 s" >&2; exit 1; }
export DISPLAY=:$(tr -d '\n' <"$number")
status=0
"$@" || status=$?
exit "$status"
