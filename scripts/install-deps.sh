#!/usr/bin/env bash
# Installs what the project needs on Debian 12, and nothing when all of it is
# there already. Needs root (or sudo) only when it installs.
#
#   scripts/install-deps.sh [scan|all|cross-check]
#
# "scan" is what building the module, the scanner and the reference host and
# running them under Wine takes (scripts/scan.sh); "all" (the default) adds
# what the tests, their fixtures and the release take; "cross-check" adds the
# independent tools that scripts/cross-check.sh compares the scanner with.
set -euo pipefail

# Packages are installed without their recommendations, so every tool a step
# runs is named here: make, for one, is only recommended by cmake.
scan_packages=(
    cmake make
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
    binutils-mingw-w64-i686 mingw-w64-i686-dev
    wine wine32:i386 fonts-wine
)
test_packages=(
    googletest xvfb x11-apps x11-utils
    clang clang-format libclang-rt-14-dev
    zip unzip git gzip bzip2 xz-utils p7zip-full gcab libgsf-bin msitools netpbm
    nsis wixl
    gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    lld mono-mcs osslsigncode openssl libssl-dev
    gcc g++ llvm-14 golang-go rustc libstd-rust-dev-windows
    gnu-efi
    # Real tools that make the format fixtures (tests/qvrc/formats/*/make_fixtures.sh).
    binutils binutils-mingw-w64-x86-64 python3 sqlite3 zstd lz4 xz-utils gettext
    e2fsprogs dosfstools ntfs-3g exfatprogs fdisk gdisk genisoimage udftools qemu-utils
    lame flac vorbis-tools icoutils webp libtiff-tools woff-tools woff2 t1utils fonts-dejavu-core
    # Documents, keys and captures.
    groff-base potrace ansible-core gnupg wireshark-common
    python3-gdbm shared-mime-info rpm arj cpio lua5.1 lua5.3 lua5.4 luajit hfsutils
    twolame apngasm imagemagick libopenjp2-tools mkvtoolnix
    nasm binutils-multiarch fp-compiler wabt
    fp-utils  # chmcmd, for CHM help
    # Wine takes the ANSI code page, and the charset of Unix file names, from
    # the locale: the code-page tests run under ja_JP.UTF-8 (932).
    locales
    # gccgo's programs; text2pcap writes the pcapng capture.
    gccgo wireshark-common
    # The toolchains whose marks the scanner names (make_toolchains.sh of the
    # PE and ELF tests). The MinGW Fortran and Ada compilers by their -posix
    # names: the meta-packages pull the -win32 ones, which can switch the
    # i686-w64-mingw32-gcc alternative away from -posix.
    ghc nim gdc ldc ocaml-nox gfortran gnat fasm tcc fpc-source-3.2.2
    gfortran-mingw-w64-i686-posix gfortran-mingw-w64-x86-64-posix gnat-mingw-w64-i686-posix
    # E-books, DjVu, forms, XML vocabularies and kinds of text (the documents
    # family's make_books.sh, make_markup.sh, make_text_kinds.sh).
    djvulibre-bin calibre ghostscript pdftk-java qpdf assimp-utils openscad gpsbabel gdal-bin
    translate-toolkit raptor2-utils python3-icalendar python3-vobject ffmpeg makeself
    # More audio, video and images (tests/qvrc/formats/media/make_*.sh).
    sox musepack-tools icnsutils libjxl-tools libjxr-tools openimageio-tools gimp
    # Archives and packages, web archives (python3's http.server serves wget a page).
    lzip deltarpm wget
    # Tables, torrents and web fonts (gdal-bin, above, writes the tables and
    # the GIS data, assimp-utils the 3D models).
    mktorrent transmission-cli eot-utils
    # Commodore programs.
    cc65
    # Firmware: squashfs images, U-Boot images, device trees.
    squashfs-tools u-boot-tools device-tree-compiler
)
# Node.js (any from 18.16, which writes single-executable blobs) and
# postject, pinned, which injects them: Debian's node and npm where no
# node is installed yet.
npm_packages=(postject@1.0.0-alpha.6)
test_locales=(ja_JP.UTF-8)
cross_check_packages=(file python3-pefile pev binutils checksec osslsigncode llvm-14
    ffmpeg libjxl-tools openexr mdbtools
    # What the objects found inside files are checked with (qpdf is a test
    # package), and real firmware to check: iPXE's bzImage (/boot/ipxe.lkrn),
    # OVMF's UEFI volumes.
    cabextract ipxe ovmf)

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

case ${1:-all} in
scan) packages=("${scan_packages[@]}") locales_needed=() ;;
all) packages=("${scan_packages[@]}" "${test_packages[@]}") locales_needed=("${test_locales[@]}") ;;
cross-check)
    packages=("${scan_packages[@]}" "${test_packages[@]}" "${cross_check_packages[@]}")
    locales_needed=("${test_locales[@]}") ;;
*) echo "usage: $0 [scan|all|cross-check]" >&2; exit 2 ;;
esac

# Generated unless there already; needs the locales package.
generate_locales() {
    local locale
    for locale in "${locales_needed[@]}"; do
        locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}" && continue
        echo "generating locale $locale" >&2
        "${sudo[@]}" localedef -i "${locale%%.*}" -c -f UTF-8 "$locale"
    done
}

# The real tools that are fetched rather than installed (the installers'
# fixtures: two Inno Setup releases, whose npm packages cannot both be
# installed, and a Debian source to build from).
fetch_tools() {
    [[ ${1:-all} == scan ]] || "$(dirname "$0")/fetch-tools.sh"
}

missing=()
if [[ ${1:-all} != scan ]]; then
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
# The pinned npm packages, installed for the whole machine once. npm would
# keep its logs, an update check and its download cache in the home: no
# logs, no check, and the cache in a folder of this run's own, so that the
# home stays as it was.
install_npm_packages() {
    [[ ${1:-all} == scan ]] && return
    local package lock=() cache quiet
    command -v flock >/dev/null && lock=(flock /tmp/qvr-npm.lock)
    cache=$(mktemp -d)
    quiet=(--update-notifier=false --logs-max=0 --cache "$cache")
    for package in "${npm_packages[@]}"; do
        npm "${quiet[@]}" ls -g --depth=0 "$package" >/dev/null 2>&1 && continue
        echo "installing npm package $package" >&2
        "${sudo[@]}" "${lock[@]}" npm "${quiet[@]}" install -g --silent --no-audit --no-fund \
            "$package" >/dev/null
    done
    "${sudo[@]}" rm -rf "$cache"
}

if [[ ${#missing[@]} -eq 0 ]]; then
    generate_locales
    install_npm_packages "${1:-all}"
    fetch_tools "${1:-all}"
    exit 0
fi

echo "installing Debian packages: ${missing[*]}" >&2
"${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
# Its errors only: debconf's note that it configures later is no news.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" </dev/null 2>&1 >/dev/null |
    { grep -v '^debconf: delaying package configuration' >&2 || true; }
generate_locales
install_npm_packages "${1:-all}"
fetch_tools "${1:-all}"
