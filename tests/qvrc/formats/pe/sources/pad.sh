#!/usr/bin/env bash
# Copies IN to OUT with COUNT bytes appended behind the image (an overlay):
# the decimal numbers from 1 on, one a line, so that no two of its blocks
# are alike.
#   pad.sh IN OUT COUNT
set -euo pipefail
in=$1 out=$2 count=$3
{ cat "$in"; head -c "$count" < <(seq 1 "$count"); } >"$out"
