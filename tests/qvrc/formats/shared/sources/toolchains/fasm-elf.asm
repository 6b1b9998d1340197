; A Linux program that FASM writes itself, with no linker.
format ELF64 executable 3
entry start
segment readable executable
start:  mov eax, 1
        mov edi, 1
        lea rsi, [msg]
        mov edx, msg_size
        syscall
        mov eax, 60
        xor edi, edi
        syscall
segment readable writeable
msg db 'hello', 10
msg_size = $ - msg
