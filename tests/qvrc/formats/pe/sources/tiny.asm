; The smallest kind of PE that the loader runs, laid out from the published
; format: the PE header at 4, inside the MZ header; the code in the
; TimeDateStamp; the section table at 0x20, inside the optional header
; (SizeOfOptionalHeader 4); the file ends in the optional header, whose
; missing fields the loader reads as zeros. Wine runs it (exit code 42).
BITS 32
        dw "MZ"                 ; 00
        dw 0                    ; 02
        db "PE", 0, 0           ; 04 (e_lfanew = 4: the SectionAlignment at 0x3C)
        dw 0x014C               ; 08 Machine: i386
        dw 1                    ; 0A NumberOfSections
start:  push byte 42            ; 0C TimeDateStamp holds the code
        pop eax
        ret
        dd 0                    ; 10 PointerToSymbolTable
        dd 0                    ; 14 NumberOfSymbols
        dw 4                    ; 18 SizeOfOptionalHeader: section table at 0x20
        dw 0x0103               ; 1A Characteristics: no relocations, executable, 32-bit
        dw 0x010B               ; 1C Magic: PE32
        db 8, 0                 ; 1E linker version
        dd 4                    ; 20 SizeOfCode              | Name
        dd 0                    ; 24 SizeOfInitializedData   | Name
        dd 4                    ; 28 SizeOfUninitializedData | VirtualSize
        dd start                ; 2C AddressOfEntryPoint     | VirtualAddress
        dd 4                    ; 30 BaseOfCode              | SizeOfRawData
        dd start                ; 34 BaseOfData              | PointerToRawData
        dd 0x400000             ; 38 ImageBase               | PointerToRelocations
        dd 4                    ; 3C SectionAlignment        | PointerToLinenumbers
        dd 4                    ; 40 FileAlignment           | relocation and line counts
        dw 4, 0                 ; 44 OS version              | Characteristics
        dw 0, 0                 ; 48 image version
        dw 4, 0                 ; 4C subsystem version
        dd 0                    ; 50 Win32VersionValue
        dd 0x68                 ; 54 SizeOfImage
        dd 0x10                 ; 58 SizeOfHeaders
        dd 0                    ; 5C CheckSum
        db 2                    ; 60 Subsystem: GUI; the rest lies past the end
