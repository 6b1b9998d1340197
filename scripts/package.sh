#!/usr/bin/env bash
# Makes the release archives, QVR_Hem-<version>-win32.zip in the build
# folder and the Linux scanner's QVR_qvrc-<version>-linux-<machine>.tar.gz
# in build/linux, and prints their paths and SHA-256 sums. Builds only what
# they ship.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release_archive
version=$(sed -n 's/^#define QVR_VERSION "\(.*\)"$/\1/p' "$build/generated/qvr_version.h")
"$root/scripts/build-linux.sh" "$build/linux" linux_archive >/dev/null
archives=("$build/QVR_Hem-$version-win32.zip" "$build"/linux/QVR_qvrc-"$version"-linux-*.tar.gz)
for archive in "${archives[@]}"; do
    archive=$(realpath "$archive")
    echo "archive: $archive"
    echo "sha256:  $(sha256sum "$archive" | cut -d' ' -f1)"
done
