#!/usr/bin/env bash
# Builds the shipped files twice from two copies of this checkout (as it is,
# committed or not) in folders of different depth, one after the other, with
# different time zones and umasks, and compares the module, the scanner, the
# release archive, the Linux scanner and its archive byte for byte. Fails
# naming every file that differs.
#
#   scripts/reproducible.sh [WORK_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${1:-${QVR_BUILD_DIR:-$root/build}/reproducible}")

# As a user's build: the linker, for one, takes its time stamp from here.
# (The copies are no clones, so both date the archive's entries alike.)
unset SOURCE_DATE_EPOCH

copy_checkout() {
    mkdir -p "$1"
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        tar -C "$root" --null --ignore-failed-read --warning=no-failed-read -T - -cf - |
        tar -C "$1" -xf -
}

# build_shipped SOURCE TIME_ZONE UMASK
build_shipped() (
    umask "$3"
    export TZ=$2
    cmake -S "$1" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-i686.cmake" \
        -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$1/build" -j "$(nproc)" --target release_archive >/dev/null
    cmake -S "$1" -B "$1/build/linux" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$1/build/linux" -j "$(nproc)" --target linux_archive >/dev/null
)

rm -rf "$work"
one=$work/one
two=$work/second/folder/deeper/down
copy_checkout "$one"
copy_checkout "$two"
build_shipped "$one" UTC 022
build_shipped "$two" XYZ-13 077

differ=()
shipped=(bin/QVR_Hem.hem bin/qvrc.exe)
shipped+=($(cd "$one/build" && ls QVR_Hem-*-win32.zip))
shipped+=(linux/bin/qvrc $(cd "$one/build" && ls linux/QVR_qvrc-*.tar.gz))
for file in "${shipped[@]}"; do
    cmp -s "$one/build/$file" "$two/build/$file" || differ+=("$file")
done
if [[ ${#differ[@]} -gt 0 ]]; then
    echo "reproducible.sh: the two builds differ in: ${differ[*]} (see $work)" >&2
    exit 1
fi
echo "the two builds are byte-identical: ${shipped[*]}"
rm -rf "$work"
