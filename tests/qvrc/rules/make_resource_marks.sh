#!/usr/bin/env bash
# Programs of the cross compiler that carry, in resources compiled by
# windres (a real resource compiler) or data behind them, the marks of
# tools no package here has: laid out from what those tools are widely
# described to leave, not from their files. Each with a near miss.
#   make_resource_marks.sh OUTPUT_FOLDER
source "$(dirname "$0")/../fixtures/fixture_script.sh"
gcc=i686-w64-mingw32-gcc-posix
printf '#include <stdio.h>\nint main(void){puts("hello");return 0;}\n' > hello.c
$gcc -O2 -c -o hello.o hello.c
with_rc() {  # NAME: hello.o with NAME.rc, into NAME.exe here
    i686-w64-mingw32-windres "$1.rc" -O coff -o "$1.res.o"
    $gcc -s -o "$1.exe" hello.o "$1.res.o"
}
version_rc() {  # NAME KEY=VALUE...: a version resource of those strings
    local name=$1 pair
    shift
    { echo '1 VERSIONINFO'
      echo 'FILEVERSION 1,0,0,0'
      echo 'BEGIN BLOCK "StringFileInfo" BEGIN BLOCK "040904B0" BEGIN'
      for pair in "$@"; do echo "VALUE \"${pair%%=*}\", \"${pair#*=}\""; done
      echo 'END END BLOCK "VarFileInfo" BEGIN VALUE "Translation", 0x409, 1200 END END'
    } > "$name.rc"
}
printf 'payload\n' > payload.txt
zip -q -X payload.zip payload.txt

# AutoIt v3: the compiled script as RCDATA SCRIPT, behind a 16-byte GUID
# and its format's marker; the near miss holds the marker as mere text.
printf '\xA3\x48\x4B\xBE\x98\x6C\x4A\xA9\x99\x4C\x53\x0A\x86\xD6\x48\x7DAU3!EA06' > au3.bin
head -c 256 /dev/zero >> au3.bin
echo 'SCRIPT RCDATA "au3.bin"' > autoit.rc && with_rc autoit
printf 'AU3!EA06 is only text here' > au3-text.bin
echo 'SCRIPT RCDATA "au3-text.bin"' > autoit-text.rc && with_rc autoit-text
# AutoHotkey's compiler: the script's text as RCDATA ">AUTOHOTKEY SCRIPT<".
printf '; example\r\nMsgBox Hello\r\n' > script.ahk
echo '">AUTOHOTKEY SCRIPT<" RCDATA "script.ahk"' > autohotkey.rc && with_rc autohotkey
echo '"AUTOHOTKEY SCRIPT" RCDATA "script.ahk"' > autohotkey-name.rc && with_rc autohotkey-name
# Squirrel's Setup.exe: the packages as a ZIP in resource DATA 131.
echo '131 DATA "payload.zip"' > squirrel.rc && with_rc squirrel
echo '132 DATA "payload.zip"' > squirrel-id.rc && with_rc squirrel-id
# The version strings of Inno Setup's uninstaller (as the one in Inno
# Setup's own package states them) and of WinZip's self-extractor, and
# 7-Zip's without an archive behind.
version_rc inno-uninstaller "FileDescription=Setup/Uninstall" "ProductName=Inno Setup" \
    "ProductVersion=6.3.1" && with_rc inno-uninstaller
version_rc inno-uninstaller-other "FileDescription=Setup/Uninstall" "ProductName=Example" \
    "ProductVersion=6.3.1" && with_rc inno-uninstaller-other
version_rc winzip "FileDescription=WinZip Self-Extractor" "FileVersion=4.0.12218" && with_rc winzip
version_rc iexpress "OriginalFilename=WEXTRACT.EXE            .MUI" \
    "FileVersion=11.00.17763.1 (WinBuild.160101.0800)" && cat >> iexpress.rc <<'RC'
CABINET RCDATA "payload.cab"
RC
gcab -c payload.cab payload.txt
with_rc iexpress
echo 'CABINET RCDATA "payload.txt"' > iexpress-text.rc && with_rc iexpress-text
# Launch4j: its head's option text, with the program's JAR behind it.
printf '#include <stdio.h>\nint main(int c, char **v){puts(c > 1 ? v[1] : "--l4j-debug");return 0;}\n' \
    > l4j.c
$gcc -O2 -s -o l4j.exe l4j.c

cp autoit.exe "$out/autoit-layout.exe"
cp autoit-text.exe "$out/autoit-nearmiss-text.exe"
cp autohotkey.exe "$out/autohotkey-layout.exe"
cp autohotkey-name.exe "$out/autohotkey-nearmiss-name.exe"
cp squirrel.exe "$out/squirrel-layout.exe"
cp squirrel-id.exe "$out/squirrel-nearmiss-id.exe"
cp inno-uninstaller.exe "$out/inno-uninstaller-layout.exe"
cp inno-uninstaller-other.exe "$out/inno-uninstaller-nearmiss-product.exe"
cat winzip.exe payload.zip > "$out/winzip-sfx-layout.exe"
cp winzip.exe "$out/winzip-sfx-nearmiss-alone.exe"
cp iexpress.exe "$out/iexpress-layout.exe"
cp iexpress-text.exe "$out/iexpress-nearmiss-text.exe"
cat l4j.exe payload.zip > "$out/launch4j-layout.exe"
cp l4j.exe "$out/launch4j-nearmiss-alone.exe"
