#!/usr/bin/env bash
# Makes the Linux archive of a native build: what `cmake --install` lays out
# (qvrc, its README and manual page qvrc.1, the Makefile that installs them,
# LICENSE) in one folder named as the archive, plus
# SHA256SUMS of those files. The same files give the same archive byte for
# byte: entries in name order, owner 0, modes 0755 for the program and 0644
# for the rest, every entry dated by the last commit (or SOURCE_DATE_EPOCH),
# gzip without a name or time.
#
#   release/make-linux-archive.sh BUILD_DIR ARCHIVE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
archive=$(realpath -m "$2")
folder=$(basename "$archive" .tar.gz)

source "$root/release/source-date.sh"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/$folder" >/dev/null
cd "$stage/$folder"
mapfile -t files < <(find . -type f -printf '%P\n' | LC_ALL=C sort)
sha256sum "${files[@]}" >SHA256SUMS
cd "$stage"
find "$folder" -type d -exec chmod 0755 {} +
find "$folder" -type f -exec chmod 0644 {} +
chmod 0755 "$folder/qvrc"

mkdir -p "$(dirname "$archive")"
rm -f "$archive"
LC_ALL=C tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$folder" | gzip -n -9 >"$archive"
