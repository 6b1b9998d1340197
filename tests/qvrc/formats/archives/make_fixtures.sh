#!/usr/bin/env bash
# Archives, packages and compressed data, each by the real tool that writes
# its format: ar libraries and packages, tar, cpio, ARJ, RPM and GPKG,
# Zstandard, LZ4 and LZMA, and ZIP-based documents by their entries.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
mingw=i686-w64-mingw32
mingw64=x86_64-w64-mingw32
cp "$shared"/one.c "$shared"/two.s "$shared"/three.s .

# Libraries of COFF objects, and import libraries of both kinds.
$mingw-as two.s -o two.o
$mingw64-as three.s -o three.o
ar rcD "$out/static.a" two.o three.o
ar rcDT "$out/thin.a" two.o three.o
printf 'LIBRARY qvrdemo.dll\nEXPORTS\n  alpha\n  beta\n' >qvrdemo.def
$mingw-dlltool -d qvrdemo.def -l qvrdemo.lib && cp qvrdemo.lib "$out/import.lib"
# The import library format of the platform's own linker: short import objects.
printf 'LIBRARY qvrshort.dll\nEXPORTS\n  gamma\n  delta\n' >qvrshort.def
llvm-dlltool-14 -m i386:x86-64 -d qvrshort.def -l "$out/import-short.lib"
printf '2.0\n' >debian-binary
tar -cJf control.tar.xz --owner=0 --group=0 debian-binary
tar -cJf data.tar.xz --owner=0 --group=0 one.c
ar rcD "$out/package.deb" debian-binary control.tar.xz data.tar.xz

# Archives and compressors.
tar --format=ustar --owner=0 --group=0 -cf "$out/ustar.tar" one.c two.s
tar --format=gnu --owner=0 --group=0 -cf "$out/gnu.tar" one.c two.s three.s
seq 1 2000 >numbers.txt
zstd -q -c numbers.txt >"$out/numbers.zst"
lz4 -q -c numbers.txt >"$out/numbers.lz4"
lz4 -q -l -c numbers.txt >"$out/legacy.lz4"
xz --format=lzma -c numbers.txt >"$out/numbers.lzma"

# Packages and archives of other systems and older tools.
arj a -y "$out/sample.arj" one.c two.s >/dev/null
for variant in newc crc odc bin; do
    printf 'one.c\ntwo.s\n' | cpio --quiet -o -H $variant >"$out/sample-$variant.cpio"
done
# rpmbuild takes its build description from any file name.
printf 'Name: qvrdemo\nVersion: 1.2\nRelease: 3\nSummary: demo\nLicense: MIT\nBuildArch: noarch\n' >qvrdemo.build
printf '%%description\ndemo\n%%files\n' >>qvrdemo.build
rpmbuild -bb --quiet --define "_topdir $work/rpm" qvrdemo.build >/dev/null 2>&1
cp rpm/RPMS/noarch/qvrdemo-1.2-3.noarch.rpm "$out/qvrdemo.rpm"
mkdir -p gpkg/qvrdemo-1.2 && printf 'gpkg-1\n' >gpkg/qvrdemo-1.2/gpkg-1
tar --format=ustar --owner=0 --group=0 -C gpkg -cf "$out/qvrdemo-1.2.gpkg.tar" qvrdemo-1.2/gpkg-1

# Documents by their entries.
$python - "$out" <<'EOF'
import sys, zipfile
out = sys.argv[1]
def document(name, entries, mimetype=None):
    with zipfile.ZipFile(f"{out}/{name}", "w") as z:
        if mimetype:
            z.writestr(zipfile.ZipInfo("mimetype"), mimetype)
        for entry in entries:
            z.writestr(entry, "<x/>", zipfile.ZIP_DEFLATED)
document("letter.odt", ["content.xml", "META-INF/manifest.xml"], "application/vnd.oasis.opendocument.text")
document("sheet.ods", ["content.xml", "META-INF/manifest.xml"], "application/vnd.oasis.opendocument.spreadsheet")
document("book.epub", ["META-INF/container.xml", "OEBPS/content.opf"], "application/epub+zip")
document("report.docx", ["[Content_Types].xml", "_rels/.rels", "word/document.xml"])
EOF

# Archives and packages without a magic of their own, or beside the common ones.
tar --format=v7 --owner=0 --group=0 -cf "$out/v7.tar" one.c two.s
lzip -c numbers.txt >"$out/numbers.lz"
# A delta between two builds of one package: as an RPM whose payload is the
# delta, and in deltarpm's own rpm-only form.
for version in 1.0 1.1; do
    printf 'Name: qvrdelta\nVersion: %s\nRelease: 1\nSummary: demo\nLicense: MIT\nBuildArch: noarch\n' \
        $version >qvrdelta.build
    printf '%%description\ndemo\n%%install\nmkdir -p %%{buildroot}/usr/share/qvrdelta\n' >>qvrdelta.build
    printf 'echo %s >%%{buildroot}/usr/share/qvrdelta/version\n' $version >>qvrdelta.build
    printf 'seq 1 500 >%%{buildroot}/usr/share/qvrdelta/numbers\n%%files\n/usr/share/qvrdelta\n' \
        >>qvrdelta.build
    rpmbuild -bb --quiet --define "_topdir $work/rpm" --define "_binary_payload w9.gzdio" \
        qvrdelta.build >/dev/null 2>&1
done
makedeltarpm rpm/RPMS/noarch/qvrdelta-1.0-1.noarch.rpm rpm/RPMS/noarch/qvrdelta-1.1-1.noarch.rpm \
    "$out/qvrdelta.drpm"
makedeltarpm -r rpm/RPMS/noarch/qvrdelta-1.0-1.noarch.rpm rpm/RPMS/noarch/qvrdelta-1.1-1.noarch.rpm \
    "$out/qvrdelta-rpm-only.drpm"
