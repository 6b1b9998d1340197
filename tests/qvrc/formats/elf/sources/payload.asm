; The code a packed fixture's stub decrypts and jumps to: it says so and
; exits. Position-independent, so that it runs wherever it is put; the
; plain text behind it makes the region large enough to measure.
BITS 64
        mov eax, 1                      ; write(1, message, length)
        mov edi, 1
        lea rsi, [rel message]
        mov edx, message_end - message
        syscall
        mov eax, 60                     ; exit(0)
        xor edi, edi
        syscall
message: db "hello from the packed payload", 10
message_end:
%rep 150
        db "a line of plain text that the stub decrypts at run time", 10
%endrep
        align 8, db 0
