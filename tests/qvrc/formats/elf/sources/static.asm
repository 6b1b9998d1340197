; A plain static program for GNU ld, with a section of its own named
; ".RLPack" (the name of a PE packer's section).
BITS 64
        global _start
        section .text
_start: mov eax, 1
        mov edi, 1
        lea rsi, [rel message]
        mov edx, message_end - message
        syscall
        mov eax, 60
        xor edi, edi
        syscall
        section .data
message: db "hello", 10
message_end:
        section .RLPack progbits alloc noexec nowrite align=8
        db "plain data in a section of that name", 0
