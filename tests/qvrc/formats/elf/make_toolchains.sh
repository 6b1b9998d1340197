#!/usr/bin/env bash
# Linux programs of the toolchains that leave their marks, each made by the
# real tool from the hello programs of formats/shared/sources/toolchains:
# GHC (stripped, and without its .comment), Free Pascal, Nim, GDC, LDC,
# OCaml (native, and bytecode with its runtime), gfortran, GNAT, FASM, NASM
# with GNU ld (with and without debug information), Tiny C; and a Node.js
# single executable application: postject's blob in a small stand-in host
# that carries Node's fuse (sea-host.c), not in node's 99 MB, and the host
# before injection as a near miss.
#
#   make_toolchains.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
src=$shared/toolchains
cp "$src"/* .

ghc -O0 -outputdir ghc.o -o ghc-hello hello.hs >/dev/null
strip ghc-hello -o "$out/ghc-hello"
objcopy -R .comment "$out/ghc-hello" "$out/ghc-no-comment"
mkdir -p fpc.o
fpc -FUfpc.o -o"$out/fpc-hello" hello.pas >/dev/null
nim c --hints:off -d:release --nimcache:nim.o -o:"$out/nim-hello" hello.nim
gdc -O -o "$out/gdc-hello" hello.d
ldc2 -O -od=ldc.o -of="$out/ldc-hello" hello.d
ocamlopt -o "$out/ocaml-hello" hello.ml
ocamlc -custom -o "$out/ocaml-custom" hello.ml
gfortran -O -o "$out/gfortran-hello" hello.f90
gnatmake -q -o "$out/gnat-hello" hello.adb
fasm fasm-elf.asm "$out/fasm-hello" >/dev/null
chmod +x "$out/fasm-hello"
nasm -f elf64 -o nasm.o nasm64.asm && ld -o "$out/nasm-hello" nasm.o
nasm -f elf64 -g -F dwarf -o nasm-debug.o nasm64.asm && ld -o "$out/nasm-debug" nasm-debug.o
tcc -o "$out/tcc-hello" "$here/sources/hello.c"
node --experimental-sea-config sea-config.json >/dev/null
gcc -O2 -o "$out/sea-host-elf" sea-host.c
cp "$out/sea-host-elf" "$out/sea-elf"
postject "$out/sea-elf" NODE_SEA_BLOB sea.blob \
    --sentinel-fuse NODE_SEA_FUSE_fce680ab2cc467b6e072b8b5df1996b2 >/dev/null 2>&1
