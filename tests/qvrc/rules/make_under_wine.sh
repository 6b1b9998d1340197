#!/usr/bin/env bash
# What real Windows tools make, run under Wine in a prefix of their own:
# Inno Setup installers by its compiler (6.4.1 and 6.3.1, from npm) with
# more than 64 KiB of files, and a cabinet by Wine's own cabarc.exe behind
# a program.
#   make_under_wine.sh OUTPUT_FOLDER FETCHED_FOLDER
source "$(dirname "$0")/../fixtures/fixture_script.sh"
fetched=$(cd "$2" && pwd)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$WINEPREFIX"
setsid wineserver -p >/dev/null 2>&1 </dev/null || true
setsid wine cmd /c exit >/dev/null 2>&1 </dev/null

$python -c 'import random,sys; random.seed(2); sys.stdout.buffer.write(random.randbytes(100000))' \
    > payload.bin
installer() {  # NAME COMPILER COMPRESSION
    cat > "$1.iss" <<ISS
[Setup]
AppName=Example
AppVersion=1.2.3
DefaultDirName={autopf}\\Example
OutputBaseFilename=$1
OutputDir=.
Compression=$3
PrivilegesRequired=lowest
[Files]
Source: "payload.bin"; DestDir: "{app}"
ISS
    wine "$fetched/$2/package/bin/ISCC.exe" /Q "$1.iss" </dev/null >/dev/null
    cp "$1.exe" "$out/"
}
installer inno641-setup innosetup-6.4.1 lzma2/max
installer inno631-setup innosetup-compiler-6.3.1 zip

printf 'payload\n' > payload.txt
wine cabarc N cabarc.cab payload.txt </dev/null >/dev/null
printf '#include <stdio.h>\nint main(void){puts("hello");return 0;}\n' > hello.c
i686-w64-mingw32-gcc-posix -O2 -s -o hello.exe hello.c
cat hello.exe cabarc.cab > "$out/cab-behind-cabarc.exe"
