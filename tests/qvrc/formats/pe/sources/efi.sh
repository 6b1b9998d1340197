#!/usr/bin/env bash
# Builds the EFI application efi.c into OUT as gnu-efi's documentation
# does: an ELF shared object by GCC and GNU ld, turned into a PE image of
# the EFI application subsystem by objcopy.
#   efi.sh OUT
set -euo pipefail
out=$(realpath -m "$1") here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
gcc -I/usr/include/efi -I/usr/include/efi/x86_64 -fpic -ffreestanding -fno-stack-protector \
    -fno-stack-check -fshort-wchar -mno-red-zone -maccumulate-outgoing-args \
    -c "$here/efi.c" -o efi.o
ld -shared -Bsymbolic -L/usr/lib -T/usr/lib/elf_x86_64_efi.lds /usr/lib/crt0-efi-x86_64.o \
    efi.o -o efi.so -lgnuefi -lefi
objcopy -j .text -j .sdata -j .data -j .rodata -j .dynamic -j .dynsym -j .rel -j .rela \
    -j '.rel.*' -j '.rela.*' -j .reloc --target efi-app-x86_64 --subsystem=10 efi.so "$out"
