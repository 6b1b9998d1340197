#!/usr/bin/env bash
# Copies IN to OUT with the byte at OFFSET changed (its lowest bit
# flipped), and writes to OUT.verify what osslsigncode says of OUT's
# Authenticode digest: "digest matches" or "digest does not match".
#   alter.sh IN OUT OFFSET
set -euo pipefail
in=$1 out=$2 offset=$3
cp "$in" "$out"
byte=$(od -An -tu1 -j "$offset" -N1 "$in" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$out" bs=1 seek="$offset" conv=notrunc status=none
"$(dirname "$0")/verify.sh" "$out"
