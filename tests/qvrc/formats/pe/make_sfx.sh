#!/usr/bin/env bash
# DOS self-extractors: a small real-mode program (its MZ header written out
# here), then a ZIP archive whose offsets zip -A moves past it, or an ARJ
# one (ARJ_ARCHIVE, an archives fixture).
#
#   make_sfx.sh OUT_FOLDER ARJ_ARCHIVE
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
arj=$2
cp "$shared"/one.c "$shared"/two.s .
cat >dos-stub.asm <<'ASM'
bits 16
    db 'MZ'
    dw image_size % 512             ; bytes in the last page
    dw (image_size + 511) / 512     ; pages
    dw 0, 2                         ; relocations; header paragraphs
    dw 0, 0xFFFF, 0, 0x100, 0       ; memory; ss, sp; checksum
    dw 0, 0, 0x1C, 0                ; ip, cs; relocation table; overlay
    times 32 - ($ - $$) db 0        ; the header's two paragraphs
code:
    push cs
    pop ds
    mov dx, message - code
    mov ah, 9
    int 0x21
    mov ax, 0x4C01
    int 0x21
message: db 'No extractor in this test program.', 13, 10, '$'
    times 128 - ($ - $$) db 0
image_size equ $ - $$
ASM
nasm -f bin dos-stub.asm -o dos-stub.exe
zip -q -X sfx.zip one.c two.s && cat dos-stub.exe sfx.zip >"$out/sfx-zip.exe"
zip -q -A "$out/sfx-zip.exe"
cat dos-stub.exe "$arj" >"$out/sfx-arj.exe"
