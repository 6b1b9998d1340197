#!/usr/bin/env bash
# PE and DOS programs that show how the scanner reads what tools write:
# by MinGW-w64's GCC, windres and GNU ld (an empty version table before the
# real one, manifests written three ways, a subsystem ld takes as given, a
# program not stripped); by NASM, headers laid out in the sources from the
# published formats (a DOS program without a new header, a tiny PE).
#
#   make_programs.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
cp "$here"/sources/hello.c "$here"/sources/*.manifest "$here"/sources/*.rc "$here"/sources/*.asm .
gcc=i686-w64-mingw32-gcc windres=i686-w64-mingw32-windres
$windres two_tables.rc -O coff -o two_tables.o
$gcc -O2 -s hello.c two_tables.o -o "$out/version-two-tables.exe"
for manifest in admin_after_comment admin_commented_out admin_prefixed; do
    printf '1 24 "%s.manifest"\n' $manifest >$manifest.rc
    $windres $manifest.rc -O coff -o $manifest.o
    $gcc -O2 -s hello.c $manifest.o -o "$out/manifest-${manifest//_/-}.exe"
done
$gcc -O2 -s -Wl,--subsystem,65535 hello.c -o "$out/subsystem-65535.exe"
$gcc -O2 hello.c -o "$out/mingw-unstripped.exe"
nasm -f bin dos.asm -o "$out/dos-no-new-header.exe"
nasm -f bin tiny.asm -o "$out/tiny-97.exe"
