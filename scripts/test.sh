#!/usr/bin/env bash
# The whole test run from a fresh machine: install, build, run every test
# under Wine. Ends with CTest's summary line; leaves no Wine server running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

log=$(mktemp)
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" >"$log" 2>&1 || status=$?
grep -v 'tests passed, .* tests failed out of' "$log" || true
grep 'tests passed, .* tests failed out of' "$log" || echo "0 passed, 1 failed: ctest did not run (status $status)"
rm -f "$log"
exit "$status"
