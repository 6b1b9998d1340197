#!/usr/bin/env bash
# Objects of other systems, by the tools that write them: OMF by NASM,
# XCOFF and ECOFF by binutils' own writers, a Free Pascal unit, LLVM
# bitcode plain and wrapped, Commodore programs by cc65, a program that
# gzexe compressed.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
cp "$shared"/one.c .

printf 'section .text use32\nglobal one\none: ret\n' >omf.asm
nasm -f obj omf.asm -o "$out/module.obj"
# XCOFF and ECOFF objects holding a data file, by binutils' own writers.
printf 'qvr object data\n' >payload.bin
objcopy -I binary -O aixcoff-rs6000 -B rs6000:6000 payload.bin "$out/xcoff32.o"
objcopy -I binary -O aix5coff64-rs6000 -B rs6000:6000 payload.bin "$out/xcoff64.o"
objcopy -I binary -O ecoff-littlealpha -B alpha payload.bin "$out/alpha-ecoff.o"
objcopy -I binary -O ecoff-bigmips -B mips payload.bin "$out/mips-ecoff.o"
mkdir -p pascal
printf 'unit qvrunit;\ninterface\nfunction One: Integer;\nimplementation\n' >pascal/qvrunit.pas
printf 'function One: Integer; begin One := 1; end;\nend.\n' >>pascal/qvrunit.pas
fpc -Cn -FUpascal pascal/qvrunit.pas >/dev/null && cp pascal/qvrunit.ppu "$out/qvrunit.ppu"
clang -c -emit-llvm one.c -o "$out/one.bc"
clang --target=x86_64-apple-darwin -c -emit-llvm one.c -o "$out/one-wrapped.bc"  # Darwin wraps it
# Commodore programs by cc65: each starts with its load address and a BASIC
# line that calls the machine code after it.
printf '#include <stdio.h>\nint main(void) { puts("HI"); return 0; }\n' >hi.c
for target in c64 c128 vic20 plus4 pet; do
    cl65 -t $target -O hi.c -o "$out/hello-$target.prg"
done
printf '\t.byte 1\n' >one.s
cl65 -t c64 -C c64-asm.cfg -u __EXEHDR__ one.s -o "$out/tiny-c64.prg"
# A program that gzexe compressed (its sh script and gzip body), at a fixed
# time; and a script that merely looks like one: "skip=" and "gzip -cd"
# but no gzip body at that line.
printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >hello.c
gcc -O2 -s hello.c -o hello && touch -d "@$SOURCE_DATE_EPOCH" hello
gzexe hello >/dev/null 2>&1 && cp hello "$out/gzexe-hello"
printf '#!/bin/sh\nskip=44\n# unpacks nothing: no gzip body at line 44\ngzip -cd "$1"\n' \
    >"$out/gzexe-near-miss"
