; A Windows console program that FASM writes itself, its imports by hand
; (Debian ships FASM without its Windows include files).
format PE console
entry start
section '.text' code readable executable
start:  push -11
        call [GetStdHandle]
        push 0
        push written
        push msg_size
        push msg
        push eax
        call [WriteFile]
        push 0
        call [ExitProcess]
section '.data' data readable writeable
msg db 'hello', 13, 10
msg_size = $ - msg
written dd ?
section '.idata' import data readable writeable
        dd 0, 0, 0, RVA kernel_name, RVA kernel_table
        dd 0, 0, 0, 0, 0
kernel_table:
GetStdHandle dd RVA _GetStdHandle
WriteFile    dd RVA _WriteFile
ExitProcess  dd RVA _ExitProcess
        dd 0
kernel_name db 'KERNEL32.DLL', 0
_GetStdHandle dw 0
        db 'GetStdHandle', 0
_WriteFile dw 0
        db 'WriteFile', 0
_ExitProcess dw 0
        db 'ExitProcess', 0
