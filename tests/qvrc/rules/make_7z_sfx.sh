#!/usr/bin/env bash
# 7-Zip's self-extracting modules for Windows, from the source of Debian's
# 7zip package (Debian ships only the Linux console module): the small
# setup module (C) built whole with MinGW-w64; of the GUI, console and
# setup modules, whose builds take minutes, their own resource scripts
# (version resource, dialogs, icons) compiled by windres into a small
# program. Each with a real 7z archive behind it, the setup module's with
# its config too; near misses: a plain program with only that config
# behind it, a module with nothing behind it.
#   make_7z_sfx.sh OUTPUT_FOLDER SOURCE_FOLDER
source "$(dirname "$0")/../fixtures/fixture_script.sh"
src=$(cd "$2" && pwd)
gcc=i686-w64-mingw32-gcc-posix windres=i686-w64-mingw32-windres

# MinGW's headers are in lower case; 7-Zip's resource scripts name CommCtrl.h.
mkdir case
for h in CommCtrl.h Windows.h WinUser.h ShlObj.h; do
    ln -s "/usr/share/mingw-w64/include/${h,,}" "case/$h"
done
# Its headers redefine what MinGW's resource headers define: said only on failure.
resources() {  # RC OBJECT INCLUDE...
    local rc=$1 object=$2
    shift 2
    $windres -I"$work/case" "${@/#/-I}" "$rc" -O coff -o "$object" 2>windres.log ||
        { cat windres.log >&2; exit 1; }
}

printf '#include <stdio.h>\nint main(void){puts("hello");return 0;}\n' > hello.c
$gcc -O2 -c hello.c -o hello.o
for bundle in SFXWin SFXCon SFXSetup; do
    dir=$src/CPP/7zip/Bundles/$bundle
    resources "$dir/resource.rc" "$bundle.o" "$dir"
    $gcc -s -o "$bundle.exe" hello.o "$bundle.o"
done
# The small setup module, in C: "7z Setup SFX small".
c=$src/C
resources "$c/Util/SfxSetup/resource.rc" s2res.o "$c"
$gcc -O2 -s -mwindows -DZ7_EXTRACT_ONLY -o 7zS2.sfx "$c/Util/SfxSetup/SfxSetup.c" \
    "$c"/{7zAlloc,7zArcIn,7zBuf,7zBuf2,7zFile,7zDec,7zStream,Bcj2,Bra,Bra86,BraIA64}.c \
    "$c"/{CpuArch,Delta,DllSecur,Lzma2Dec,LzmaDec,7zCrc,7zCrcOpt,Ppmd7,Ppmd7Dec}.c s2res.o \
    -lshell32 -luser32

printf 'payload\n' > payload.txt
7z a -bso0 -bsp0 payload.7z payload.txt
printf ';!@Install@!UTF-8!\r\nTitle="Example 1.0"\r\nRunProgram="payload.txt"\r\n;!@InstallEnd@!\r\n' \
    > config.txt
cat SFXWin.exe payload.7z > "$out/7z-sfx-gui.exe"
cat SFXCon.exe payload.7z > "$out/7z-sfx-console.exe"
cat SFXSetup.exe config.txt payload.7z > "$out/7z-sfx-setup.exe"
cat 7zS2.sfx payload.7z > "$out/7z-sfx-setup-small.exe"
cp 7zS2.sfx "$out/7z-nearmiss-module-alone.exe"
$gcc -O2 -s -o plain.exe hello.c
cat plain.exe config.txt > "$out/7z-nearmiss-config-only.exe"
