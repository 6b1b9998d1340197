#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, and nothing when
# all of it is there already. Needs root (or sudo) only when it installs.
set -euo pipefail

packages=(
    cmake
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
    binutils-mingw-w64-i686 mingw-w64-i686-dev
    googletest
    wine wine32:i386 fonts-wine xvfb
    clang libclang-rt-14-dev
    zip unzip git gzip bzip2 xz-utils p7zip-full gcab libgsf-bin msitools netpbm
    nsis wixl
    gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    lld mono-mcs osslsigncode openssl libssl-dev
    gcc llvm-14 golang-go rustc libstd-rust-dev-windows
    # Real tools that make the format fixtures (tests/qvrc/make_format_fixtures.sh).
    binutils binutils-mingw-w64-x86-64 python3 sqlite3 zstd lz4 xz-utils gettext
    e2fsprogs dosfstools ntfs-3g exfatprogs fdisk gdisk genisoimage udftools qemu-utils
    lame flac vorbis-tools icoutils webp libtiff-tools woff-tools woff2 t1utils fonts-dejavu-core
    # Documents, keys and captures.
    groff-base potrace ansible-core gnupg wireshark-common
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" </dev/null >/dev/null
