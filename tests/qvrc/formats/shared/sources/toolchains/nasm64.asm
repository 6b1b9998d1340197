; A Linux program of NASM's, linked by GNU ld.
        global _start
        section .text
_start: mov eax, 1
        mov edi, 1
        lea rsi, [rel msg]
        mov edx, len
        syscall
        mov eax, 60
        xor edi, edi
        syscall
        section .data
msg:    db "hello", 10
len     equ $ - msg
