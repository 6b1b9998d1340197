#!/usr/bin/env bash
# The whole test run from a fresh machine: install, build, run every test
# under Wine, showing each test as it ends. Ends with CTest's summary line;
# leaves no Wine server running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/environment.sh"
build=${QVR_BUILD_DIR:-$root/build}
summary='tests passed, .* tests failed out of'

"$root/scripts/install-deps.sh" all
echo "test.sh: building the module, the tools, the tests and their fixtures" >&2
"$root/scripts/build.sh"

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

echo "test.sh: running the tests" >&2
# Every line as CTest prints it, but its summary last: after its timing and
# its list of failed tests.
set +e
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" 2>&1 | {
    last=
    while IFS= read -r line; do
        if [[ $line =~ $summary ]]; then
            last=$line
        else
            printf '%s\n' "$line"
        fi
    done
    printf '%s\n' "${last:-0 passed, 1 failed: ctest did not run}"
}
status=${PIPESTATUS[0]}
set -e
exit "$status"
