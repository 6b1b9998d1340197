#!/usr/bin/env bash
# ELF programs with the shape of packing, and their near misses, by NASM
# and GNU ld (nasm -f bin writes the headers that the sources lay out from
# the published ELF format); each runs, and its stub undoes the keystream
# that keystream.py put over its payload. And a plain static program.
#
#   make_packed.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
cp "$here"/sources/*.asm "$here"/sources/stub.inc .
nasm -f bin payload.asm -o payload.bin
$python "$shared/keystream.py" payload.bin payload.enc
asm() { nasm -I./ -DPAYLOAD="'$1'" "${@:2}"; }
asm payload.enc -f bin packed_rwx.asm -o "$out/packed-rwx-nosections"
asm payload.enc -f bin packed_data.asm -o "$out/packed-data-nosections"
asm payload.enc -f elf64 packed_ld.asm -o packed_ld.o
ld -o "$out/packed-rwx-ld" packed_ld.o 2>/dev/null  # ld warns of the RWX segment: the point
# Near misses: the same layouts with the payload left plain.
asm payload.bin -DPLAIN -f bin packed_rwx.asm -o "$out/plain-rwx-nosections"
asm payload.bin -DPLAIN -f elf64 packed_ld.asm -o plain_ld.o
ld -o "$out/plain-rwx-ld" plain_ld.o 2>/dev/null
nasm -f elf64 static.asm -o static.o
ld -o "$out/nasm-static" static.o
chmod +x "$out"/packed-* "$out"/plain-* "$out"/nasm-static
