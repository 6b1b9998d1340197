#!/usr/bin/env bash
# Fetches, once, the real tools that make the installer fixtures and that no
# Debian package installs as such: Inno Setup's compiler from npm (two
# pinned releases, run under Wine) and the source of Debian's own 7zip
# package, whose Windows self-extracting modules the build compiles with
# MinGW. Into build/fetched (or QVR_BUILD_DIR/fetched); nothing is fetched
# during the build, and nothing when all of it is there already.
#
#   scripts/fetch-tools.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${QVR_BUILD_DIR:-$root/build}/fetched
mkdir -p "$tools"
cd "$tools"

# Inno Setup's compiler as the npm packages ship it (no install scripts:
# unpacked, not installed).
inno_packages=(innosetup@6.4.1 innosetup-compiler@6.3.1)
for package in "${inno_packages[@]}"; do
    folder=${package/@/-}
    [[ -f $folder/package/bin/ISCC.exe ]] && continue
    echo "fetching $package from npm" >&2
    rm -rf "$folder" && mkdir "$folder"
    archive=$(cd "$folder" && npm pack --silent "$package")
    tar -xzf "$folder/$archive" -C "$folder" && rm "$folder/$archive"
done

# Debian's 7zip source, through an apt state of its own so that the
# system's sources and lists are left as they are.
if [[ ! -f 7zip/C/7zVersion.h ]]; then
    echo "fetching the source of Debian's 7zip package" >&2
    state=$(mktemp -d)
    trap 'rm -rf "$state"' EXIT
    mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial"
    cat > "$state/parts/source.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$state/parts"
         -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache"
         -o APT::Sandbox::User="$(id -un)")
    apt-get "${apt[@]}" -qq update
    (cd "$state" && apt-get "${apt[@]}" -qq source --download-only 7zip >/dev/null)
    rm -rf 7zip && mkdir 7zip
    tar -xJf "$state"/7zip_*.orig.tar.xz -C 7zip --strip-components=1
fi
