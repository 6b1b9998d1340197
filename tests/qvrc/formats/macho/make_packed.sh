#!/usr/bin/env bash
# Mach-O programs with the shape of packing, and their near misses, by Clang
# and LLD's ld64 driver: a segment of bytes at packed entropy (keystream.py)
# made writable and executable; the same bytes in a segment that is only
# read; plain text in a writable and executable segment.
#
#   make_packed.sh OUT_FOLDER CLANG LD64
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
clang=$2 ld64=$3
"$clang" -target x86_64-apple-macos10.15 -c "$here/sources/empty.c" -o empty.o
$python "$shared/keystream.py" -n 8192 dense.bin
$python -c "import sys; sys.stdout.write(''.join('line %04d of plain data\n' % i for i in range(400)))" \
    >plain.txt
link() { "$ld64" -arch x86_64 -platform_version macos 10.15 11.0 -e _main empty.o "$@"; }
link -sectcreate __PACK __data dense.bin -segprot __PACK rwx rwx -o "$out/packed-macho-rwx"
link -sectcreate __PACK __data dense.bin -o "$out/macho-dense-segment"
link -sectcreate __PACK __data plain.txt -segprot __PACK rwx rwx -o "$out/macho-rwx-plain"
