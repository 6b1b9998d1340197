; An ELF64 program laid out here from the published ELF format (nasm -f bin
; writes no section headers): one PT_LOAD, readable, writable and
; executable, over the whole file; the stub decrypts the payload in place
; and jumps to it. With -DPLAIN the payload is plain and runs first.
BITS 64
%include "stub.inc"
        org 0x400000
ehdr:   db 0x7F, "ELF", 2, 1, 1, 0          ; 64-bit, little-endian, version 1, System V
        times 8 db 0
        dw 2, 0x3E                          ; ET_EXEC, x86-64
        dd 1
%ifdef PLAIN
        dq payload, phdr - $$, 0            ; entry, program headers, no section headers
%else
        dq start, phdr - $$, 0
%endif
        dd 0
        dw 64, 56, 1, 64, 0, 0              ; ehsize, phentsize, phnum, shentsize, shnum, shstrndx
phdr:   dd 1, 7                             ; PT_LOAD, PF_R | PF_W | PF_X
        dq 0, $$, $$, end - $$, end - $$, 0x1000
start:  lea rsi, [rel payload]
        DECRYPT
        jmp payload
        align 8, db 0
payload: incbin PAYLOAD
end:
PAYLOAD_SIZE equ end - payload
