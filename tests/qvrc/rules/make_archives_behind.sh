#!/usr/bin/env bash
# Archives behind a program, made by the real archivers: a ZIP with its
# offsets fixed by zip -A (as self-extractors carry one) and one left as
# made; near misses: each archive's magic alone behind a program, followed
# by junk, and Debian's self-extracting modules with nothing behind them.
#   make_archives_behind.sh OUTPUT_FOLDER
source "$(dirname "$0")/../fixtures/fixture_script.sh"
printf '#include <stdio.h>\nint main(void){puts("hello");return 0;}\n' > hello.c
i686-w64-mingw32-gcc-posix -O2 -s -o hello.exe hello.c
printf 'payload\n' > payload.txt
zip -q -X payload.zip payload.txt
cat hello.exe payload.zip > "$out/zip-behind-fixed.exe"
zip -q -A "$out/zip-behind-fixed.exe"
cat hello.exe payload.zip > "$out/zip-behind.exe"
{ cat hello.exe; printf 'PK\003\004 and no archive'; } > "$out/zip-nearmiss-magic.exe"
{ cat hello.exe; printf 'MSCF\0\0\0\0 and no cabinet'; } > "$out/cab-nearmiss-magic.exe"
{ cat hello.exe; printf '7z\274\257\047\034\0\004 and no archive'; } > "$out/7z-nearmiss-magic.exe"
cp /usr/lib/p7zip/7zCon.sfx "$out/7z-nearmiss-console-module.elf"
cp "$(command -v unzipsfx)" "$out/zip-nearmiss-unzipsfx.elf"
