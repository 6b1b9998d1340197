; A plain DOS program: its 32-byte MZ header, laid out from the published
; format, puts the relocation table at 0x1C, inside the 64 bytes where a
; newer program's header keeps e_lfanew: its code and text lie there.
BITS 16
header: dw "MZ"
        dw (file_end - header) % 512     ; bytes in the last page
        dw (file_end - header + 511) / 512
        dw 0                             ; relocations
        dw 2                             ; header paragraphs
        dw 0, 0xFFFF                     ; memory wanted
        dw 0, 0x100                      ; SS, SP
        dw 0                             ; checksum
        dw 0, 0                          ; IP, CS
        dw 0x1C                          ; the relocation table: no new header
        dw 0                             ; overlay
        times 32 - ($ - $$) db 0
code:   push cs
        pop ds
        mov dx, message - code
        mov ah, 9
        int 0x21
        mov ax, 0x4C00
        int 0x21
message: db "hello from a DOS program without a new header", 13, 10, "$"
file_end:
