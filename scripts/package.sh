#!/usr/bin/env bash
# Makes the release archive, QVR_Hem-<version>-win32.zip, in the build
# folder and prints its path and its SHA-256. Builds only what it ships.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release_archive
version=$(sed -n 's/^#define QVR_VERSION "\(.*\)"$/\1/p' "$build/generated/qvr_version.h")
archive=$(realpath "$build/QVR_Hem-$version-win32.zip")
echo "archive: $archive"
echo "sha256:  $(sha256sum "$archive" | cut -d' ' -f1)"
