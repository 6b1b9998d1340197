#!/usr/bin/env bash
# Writes to FILE.verify what osslsigncode says of FILE's Authenticode
# digest: "digest matches" or "digest does not match" (the certificate
# chain, which it also checks, does not matter here).
#   verify.sh FILE
set -euo pipefail
report=$(osslsigncode verify -in "$1" 2>&1 || true)
current=$(grep -m1 'Current message digest' <<<"$report" | awk -F: '{print $2}' | tr -d ' ')
calculated=$(grep -m1 'Calculated message digest' <<<"$report" | awk -F: '{print $2}' | awk '{print $1}')
if [[ -n $current && $current == "$calculated" ]]; then
    echo "digest matches" >"$1.verify"
else
    echo "digest does not match" >"$1.verify"
fi
