#!/usr/bin/env bash
# Runs the scanner and independent tools (readelf, checksec, file, pefile,
# pepack, osslsigncode, llvm-objdump, ffprobe, jxlinfo, exrheader, some
# formats' own readers, and for what files hold the tool of each format:
# unzip, 7z, gzip, qpdf, openssl, unsquashfs, ...) over real files and lists
# where they disagree; exits 1 when a disagreement is not one of the
# explained ones in
# scripts/cross_check.py. Without arguments, every real program this
# machine has: Wine's, the system's programs and libraries (all the files
# of /usr/bin, /usr/sbin, /usr/libexec and /usr/lib/x86_64-linux-gnu, the
# programs of the rest of /usr/lib), and the Windows programs that
# packages ship (npm's and Python's launchers, NSIS, MinGW's DLLs).
#
#   scripts/cross-check.sh [--scanner CMD] [--all] [FOLDER|FILE ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVR_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" cross-check
[[ -f $build/bin/qvrc.exe ]] || "$root/scripts/build.sh" qvrc

export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
"$root/scripts/wine-server.sh" start >/dev/null
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

options=() paths=()
while [[ $# -gt 0 ]]; do
    case $1 in
        --scanner) options+=("$1" "$2"); shift 2 ;;
        --*) options+=("$1"); shift ;;
        *) paths+=("$1"); shift ;;
    esac
done
if [[ ${#paths[@]} -eq 0 ]]; then
    # The real tools' files the build makes for the tests are real files too.
    # Mono's assemblies are the real .NET programs here; NSIS's stubs have
    # no extension.
    for folder in /usr/lib/wine /usr/lib/i386-linux-gnu/wine /usr/lib/x86_64-linux-gnu /usr/lib/mono \
        /usr/share/nsis/Stubs /usr/bin /usr/sbin /usr/libexec "$build/fixtures"; do
        [[ -d $folder ]] && paths+=("$folder")
    done
    options+=(--programs /usr/lib)
    while IFS= read -r -d '' found; do paths+=("$found"); done < <(
        find / -xdev -path '*/node_modules/*' \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.node' \) \
            -type f -print0 2>/dev/null
        find /usr/share/nsis /usr/lib/python3 /usr/lib/gcc /usr/i686-w64-mingw32 /usr/x86_64-w64-mingw32 \
            \( -iname '*.exe' -o -iname '*.dll' \) -type f -print0 2>/dev/null)
    # What files hold is checked over the system's documents and firmware
    # as well.
    for folder in /usr/share/doc /usr/share/OVMF /boot; do
        [[ -d $folder ]] && options+=(--holds-in "$folder")
    done
fi
/usr/bin/python3 "$root/scripts/cross_check.py" "${options[@]}" "${paths[@]}"
