#!/usr/bin/env bash
# The Linux archive as a user downloads it, made from a native build: its
# name, exactly its layout in one folder, sums that match, the program that
# was built (executable, naming the version), the README and the licence.
#
#   tests/release/check_linux_archive.sh NATIVE_BUILD_DIR VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
version=$2
fail() {
    echo "check_linux_archive: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=QVR_qvrc-$version-linux-$(uname -m)
"$root/release/make-linux-archive.sh" "$build" "$work/$name.tar.gz"

layout="$name/
$name/LICENSE
$name/README.md
$name/SHA256SUMS
$name/qvrc"
listing=$(tar -tzf "$work/$name.tar.gz")
[[ $listing == "$layout" ]] || fail "entries, in this order, are"$'\n'"$listing"
owners=$(tar -tvzf "$work/$name.tar.gz" | awk '{print $1, $2}' | sort -u)
[[ $owners == $'-rw-r--r-- 0/0\n-rwxr-xr-x 0/0\ndrwxr-xr-x 0/0' ]] ||
    fail "modes and owners are"$'\n'"$owners"

cd "$work"
tar -xzf "$name.tar.gz"
cd "$name"
[[ $(cut -c67- SHA256SUMS) == $'LICENSE\nREADME.md\nqvrc' ]] || fail "SHA256SUMS names"
sha256sum --check --strict --quiet SHA256SUMS || fail "a sum does not match"
cmp qvrc "$build/bin/qvrc" || fail "qvrc is not the built scanner"
[[ -x qvrc ]] || fail "qvrc is not executable"
cmp LICENSE "$root/LICENSE" || fail "LICENSE is not the licence"
cmp README.md "$root/README.md" || fail "README.md is not the README"
./qvrc --version | grep -qF "qvrc $version," || fail "qvrc --version does not name $version"
