#!/usr/bin/env bash
# Makes the release archive of a built tree: what `cmake --install` lays out
# (the drop-in layout, with README.txt and LICENSE.txt in qvr\), plus
# qvr\SHA256SUMS of those files. The same files give the same archive byte
# for byte: entries in name order, no folder entries, no owner or extra time
# fields, every file 0644 and dated by the last commit (or SOURCE_DATE_EPOCH).
#
#   release/make-archive.sh BUILD_DIR ARCHIVE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
archive=$(realpath -m "$2")

source "$root/release/source-date.sh"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
cd "$stage"
mapfile -t files < <(find . -type f -printf '%P\n' | LC_ALL=C sort)
sha256sum "${files[@]}" >qvr/SHA256SUMS
mapfile -t files < <(find . -type f -printf '%P\n' | LC_ALL=C sort)
chmod 0644 "${files[@]}"
touch --no-dereference --date="@$SOURCE_DATE_EPOCH" "${files[@]}"

mkdir -p "$(dirname "$archive")"
rm -f "$archive"
# zip keeps local times: in UTC every machine writes the same ones.
TZ=UTC ZIPOPT='' zip -X -D -q -9 "$archive" "${files[@]}"
