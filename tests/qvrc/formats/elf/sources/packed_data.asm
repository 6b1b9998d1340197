; An ELF64 program laid out from the published ELF format, no section
; headers: a small R-X segment of headers and stub, and a RW- segment of
; encrypted bytes that the stub decrypts (neither written and run).
BITS 64
%include "stub.inc"
        org 0x400000
ehdr:   db 0x7F, "ELF", 2, 1, 1, 0
        times 8 db 0
        dw 2, 0x3E
        dd 1
        dq start, phdr - $$, 0
        dd 0
        dw 64, 56, 2, 64, 0, 0
phdr:   dd 1, 5                             ; PT_LOAD, PF_R | PF_X: headers and stub
        dq 0, $$, $$, stub_end - $$, stub_end - $$, 0x1000
        dd 1, 6                             ; PT_LOAD, PF_R | PF_W: the encrypted bytes
        dq payload - $$, payload, payload, end - payload, end - payload, 0x1000
start:  mov rsi, payload
        DECRYPT
        mov eax, 60                         ; exit(0): the bytes are data, never run
        xor edi, edi
        syscall
stub_end:
        align 4096, db 0
payload: incbin PAYLOAD
end:
PAYLOAD_SIZE equ end - payload
