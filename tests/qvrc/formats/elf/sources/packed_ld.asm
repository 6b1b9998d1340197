; The same scheme for GNU ld: the stub in .text, the encrypted payload in a
; section that is allocated, writable and executable (ld warns of the
; segment it makes so). With -DPLAIN the payload is plain and runs first.
BITS 64
%include "stub.inc"
        global _start
        section .text
_start:
%ifndef PLAIN
        lea rsi, [rel payload]
        DECRYPT
%endif
        jmp payload
        section .payload progbits alloc write exec align=8
payload: incbin PAYLOAD
end:
PAYLOAD_SIZE equ end - payload
