#!/usr/bin/env bash
# COFF objects of i386, AMD64 and ARM64 and a big object, by the assemblers
# and compilers that write them, and one short import object taken out of a
# library of the platform's linker's format (archives' import-short.lib).
#
#   make_fixtures.sh OUT_FOLDER IMPORT_SHORT_LIB
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
mingw=i686-w64-mingw32
mingw64=x86_64-w64-mingw32
cp "$shared"/one.c "$shared"/two.s "$shared"/three.s .

$mingw-as two.s -o two.o
cp two.o "$out/coff-i386.obj"
$mingw64-as three.s -o three.o
cp three.o "$out/coff-amd64.obj"
$mingw-objcopy -O pe-bigobj-i386 two.o "$out/coff-bigobj.obj"
clang --target=aarch64-pc-windows-msvc -O1 -c one.c -o "$out/coff-arm64.obj"
$python - "$2" "$out/import-object.obj" <<'EOF'
# One short import object taken out of the library, as a file of its own.
import sys
data = open(sys.argv[1], "rb").read()
at = 8
while at + 60 <= len(data):
    size = int(data[at + 48:at + 58])
    member = data[at + 60:at + 60 + size]
    if member[:4] == b"\0\0\xff\xff":
        open(sys.argv[2], "wb").write(member)
        break
    at += 60 + size + (size & 1)
EOF
