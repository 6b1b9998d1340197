#!/usr/bin/env bash
# The release archive as a user downloads it, made from a built tree: its
# name, exactly the drop-in layout with the README, the licence and the sums,
# sums that match, the module and scanner that were built, CR LF texts.
#
#   tests/release/check_archive.sh BUILD_DIR VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
version=$2
fail() {
    echo "check_archive: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=$work/QVR_Hem-$version-win32.zip
"$root/release/make-archive.sh" "$build" "$archive"

layout='QVR_Hem.hem
qvr/CHANGES.txt
qvr/LICENSE.txt
qvr/README.txt
qvr/SHA256SUMS
qvr/qvrc.exe'
listing=$(unzip -Z1 "$archive")
[[ $listing == "$layout" ]] || fail "entries, in this order, are"$'\n'"$listing"

mkdir "$work/modules"
cd "$work/modules"
unzip -q "$archive"
summed=$(cut -c67- qvr/SHA256SUMS)
[[ $summed == "$(grep -vx qvr/SHA256SUMS <<<"$layout")" ]] ||
    fail "SHA256SUMS names"$'\n'"$summed"
sha256sum --check --strict --quiet qvr/SHA256SUMS || fail "a sum does not match"

cmp QVR_Hem.hem "$build/bin/QVR_Hem.hem" || fail "QVR_Hem.hem is not the built module"
cmp qvr/qvrc.exe "$build/bin/qvrc.exe" || fail "qvr/qvrc.exe is not the built scanner"
for text in qvr/README.txt qvr/CHANGES.txt qvr/LICENSE.txt; do
    [[ $(grep -c $'\r$' "$text") -eq $(wc -l <"$text") && $(tail -c 1 "$text") == "" ]] ||
        fail "$text: not all lines end in CR LF"
done
tr -d '\r' <qvr/LICENSE.txt | cmp - "$root/LICENSE" || fail "LICENSE.txt is not the licence"
grep -qF "QVR_Hem $version:" qvr/README.txt || fail "README.txt does not name version $version"
grep -qx "QVR_Hem $version"$'\r' qvr/CHANGES.txt || fail "CHANGES.txt does not start at version $version"
! grep -q $'^## ' qvr/CHANGES.txt || fail "CHANGES.txt holds more than version $version"
