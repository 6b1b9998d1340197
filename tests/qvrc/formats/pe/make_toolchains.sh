#!/usr/bin/env bash
# Windows programs of the toolchains that leave their marks, each made by
# the real tool from the hello programs of formats/shared/sources/toolchains:
# Free Pascal for Win32 and Win64 (their runtime units built here from
# Debian's fpc-source, which ships the Linux ones only; Win32 with an i386
# compiler built from the same sources), Nim, gfortran (32- and 64-bit) and
# GNAT through MinGW-w64, FASM, NASM with MinGW's ld; a MinGW-w64 program
# with 2.5 MiB of constants (GCC's idents then lie past the first MiB of
# .rdata); and a Node.js single executable application: postject's blob
# in a small stand-in host that carries Node's fuse (sea-host.c), with the
# host before injection as a near miss.
#
#   make_toolchains.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
cp "$shared"/toolchains/* .
fpcsrc=/usr/share/fpcsrc/3.2.2

# Debian's /etc/fpc.cfg holds Linux unit paths: the Windows builds leave it out (-n).
rtl() {  # COMPILER TARGET CPU UNITS
    (cd rtl/"$2" &&
        "$1" -n -T"$2" -Us -Sg system.pp -Fi../win -Fi../inc -Fi../"$3" -FU"$4" >/dev/null &&
        "$1" -n -T"$2" -Fi../objpas/sysutils -Fi../objpas/classes -Fu../"$3" -I../win -I../objpas \
            -I../win/wininc -Fu../win/wininc -Fu../win -I../inc -Fu../inc -Fu../objpas -Fi../"$3" \
            -FU"$4" buildrtl >/dev/null)
}
cp -r "$fpcsrc/rtl" "$fpcsrc/compiler" .
mkdir -p u64 u32 c386 o64 o32
rtl ppcx64 win64 x86_64 "$PWD/u64"
ppcx64 -n -Twin64 -Fuu64 -FUo64 -o"$out/fpc-hello64.exe" hello.pas >/dev/null
# msg2inc makes the compiler's message tables, which the sources leave out.
ppcx64 -FUc386 -FEc386 compiler/utils/msg2inc.pp >/dev/null
(cd c386 && ./msg2inc /usr/lib/x86_64-linux-gnu/fpc/3.2.2/msg/errore.msg msg msg >/dev/null)
(cd compiler && ppcx64 -Fu../rtl -Fi../c386 -Fui386 -Fusystems -Fux86 -Fii386 -Fix86 -Fiinc -Fu. \
    -FU../c386 -FE../c386 -oppc386 -Cg -di386 -Sg pp.pas >/dev/null)
rtl "$PWD/c386/ppc386" win32 i386 "$PWD/u32"
c386/ppc386 -n -Twin32 -Fuu32 -FUo32 -o"$out/fpc-hello32.exe" hello.pas >/dev/null

nim c --hints:off -d:release -d:mingw --cpu:i386 --nimcache:nim.o -o:"$out/nim-hello32.exe" hello.nim
i686-w64-mingw32-gfortran -O -s -o "$out/gfortran-hello32.exe" hello.f90
x86_64-w64-mingw32-gfortran -O -s -o "$out/gfortran-hello64.exe" hello.f90
i686-w64-mingw32-gnatmake -q -o "$out/gnat-hello32.exe" hello.adb -largs -s
fasm fasm-pe.asm "$out/fasm-hello.exe" >/dev/null
cat >nasm32.asm <<'ASM'
        global _start
        extern _ExitProcess@4
        section .text
_start: push 0
        call _ExitProcess@4
ASM
nasm -f win32 -o nasm32.obj nasm32.asm
i686-w64-mingw32-ld -s -o "$out/nasm-hello32.exe" nasm32.obj -L/usr/i686-w64-mingw32/lib -lkernel32 -e _start
printf '#include <stdio.h>\nstatic const char big[5 << 19] = {1};\n%s\n' \
    'int main(int c, char **v) { printf("%d\n", big[c * 12345]); return 0; }' >big.c
i686-w64-mingw32-gcc -O2 -s -o "$out/mingw-bigrdata.exe" big.c

node --experimental-sea-config sea-config.json >/dev/null
i686-w64-mingw32-windres sea-host.rc -O coff -o sea-host.res.o
i686-w64-mingw32-gcc -O2 -s -o "$out/sea-host-pe32.exe" sea-host.c sea-host.res.o
cp "$out/sea-host-pe32.exe" "$out/sea-pe32.exe"
postject "$out/sea-pe32.exe" NODE_SEA_BLOB sea.blob \
    --sentinel-fuse NODE_SEA_FUSE_fce680ab2cc467b6e072b8b5df1996b2 >/dev/null 2>&1
