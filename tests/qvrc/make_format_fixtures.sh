#!/usr/bin/env bash
# Makes one file of each format the scanner names, with the real tool that
# writes that format, into OUT_FOLDER. The format test reads them by name.
#
#   make_format_fixtures.sh OUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
final=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Made in a fresh folder (sqlite3 and others add to what is there), then
# copied into the fixtures folder, which holds the other tests' files too.
out=$work/out
mkdir -p "$out"
cd "$work"
export SOURCE_DATE_EPOCH=1600000000 TZ=UTC LC_ALL=C
export PATH=$PATH:/usr/sbin:/sbin  # the mkfs tools, for users whose PATH lacks them
python=/usr/bin/python3  # Debian's, whatever else is on PATH
mingw=i686-w64-mingw32
mingw64=x86_64-w64-mingw32

# Libraries and objects.
printf 'int one(void) { return 1; }\n' >one.c
printf '\t.text\n\t.globl _two\n_two:\n\tret\n\t.section .debug_info,"dr"\n\t.long 0\n' >two.s
$mingw-as two.s -o two.o
cp two.o "$out/coff-i386.obj"
printf '\t.text\n\t.globl three\nthree:\n\tret\n\t.data\n\t.long 3\n' >three.s
$mingw64-as three.s -o three.o
cp three.o "$out/coff-amd64.obj"
$mingw-objcopy -O pe-bigobj-i386 two.o "$out/coff-bigobj.obj"
clang --target=aarch64-pc-windows-msvc -O1 -c one.c -o "$out/coff-arm64.obj"
ar rcD "$out/static.a" two.o three.o
ar rcDT "$out/thin.a" two.o three.o
printf 'LIBRARY qvrdemo.dll\nEXPORTS\n  alpha\n  beta\n' >qvrdemo.def
$mingw-dlltool -d qvrdemo.def -l qvrdemo.lib && cp qvrdemo.lib "$out/import.lib"
# The import library format of the platform's own linker: short import objects.
printf 'LIBRARY qvrshort.dll\nEXPORTS\n  gamma\n  delta\n' >qvrshort.def
llvm-dlltool-14 -m i386:x86-64 -d qvrshort.def -l "$out/import-short.lib"
$python - "$out/import-short.lib" "$out/import-object.obj" <<'EOF'
# One short import object taken out of the library, as a file of its own.
import sys
data = open(sys.argv[1], "rb").read()
at = 8
while at + 60 <= len(data):
    size = int(data[at + 48:at + 58])
    member = data[at + 60:at + 60 + size]
    if member[:4] == b"\0\0\xff\xff":
        open(sys.argv[2], "wb").write(member)
        break
    at += 60 + size + (size & 1)
EOF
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
printf 'print("hello")\n' >hello.lua
luac5.1 -o "$out/hello51.luac" hello.lua
luac5.3 -o "$out/hello53.luac" hello.lua
luac5.4 -o "$out/hello54.luac" hello.lua
luajit -b hello.lua "$out/hello.ljbc"
mkdir -p gpkg/qvrdemo-1.2 && printf 'gpkg-1\n' >gpkg/qvrdemo-1.2/gpkg-1
tar --format=ustar --owner=0 --group=0 -C gpkg -cf "$out/qvrdemo-1.2.gpkg.tar" qvrdemo-1.2/gpkg-1
$python -c 'import plistlib, sys; open(sys.argv[1], "wb").write(plistlib.dumps({"a": 1, "b": [1, 2]}, fmt=plistlib.FMT_BINARY))' \
    "$out/sample.bplist"
dd if=/dev/zero of="$out/classic.hfs" bs=1k count=800 status=none
hformat -l QvrDisk "$out/classic.hfs" >/dev/null

# Unix data files, each by the tool that writes it.
printf 'Zone Test/Zone 1:00 EU CE%%sT\nRule EU 1981 max - Mar lastSun 1:00u 1:00 S\n' >zone.src
printf 'Rule EU 1996 max - Oct lastSun 1:00u 0 -\n' >>zone.src
zic -d zones zone.src && cp zones/Test/Zone "$out/zone.tzif"
printf 'qvrterm|qvr test terminal,\n\tam, cols#80, lines#24,\n\tbel=^G, clear=\\E[H\\E[J,\n' >term.src
tic -o terms term.src && cp terms/q/qvrterm "$out/qvrterm.terminfo"
mkdir -p mime/packages
printf '<?xml version="1.0"?>\n<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">\n' \
    >mime/packages/qvr.xml
printf '<mime-type type="application/x-qvr"><comment>QVR</comment><glob pattern="*.qvr"/>' >>mime/packages/qvr.xml
printf '<alias type="application/x-quivarro"/></mime-type>\n</mime-info>\n' >>mime/packages/qvr.xml
update-mime-database mime 2>/dev/null && cp mime/mime.cache "$out/mime.cache"
iconvconfig -o "$out/gconv-modules.cache"
localedef -f UTF-8 -i C --no-archive ./locale 2>/dev/null || true  # a path, not a name; warns of gaps
cp locale/LC_CTYPE "$out/LC_CTYPE" && cp locale/LC_TIME "$out/LC_TIME"
$python -c 'import dbm.gnu, sys; d = dbm.gnu.open(sys.argv[1], "n"); d[b"key"] = b"value"; d.close()' \
    "$out/sample.gdbm"

# Databases, catalogs, bytecode.
sqlite3 "$out/sample.sqlite" 'PRAGMA page_size=4096; CREATE TABLE t(x); INSERT INTO t VALUES(1);'
sqlite3 "$out/wal.sqlite" 'PRAGMA journal_mode=WAL; CREATE TABLE t(x);' >/dev/null
printf 'msgid ""\nmsgstr "Project-Id-Version: qvrdemo 1.0\\nLanguage: de\\nContent-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Hello"\nmsgstr "Hallo"\n\nmsgid "World"\nmsgstr "Welt"\n' >de.po
msgfmt de.po -o "$out/catalog.mo"
printf 'print("hello")\n' >hello.py
$python -c 'import py_compile, sys; py_compile.compile("hello.py", cfile=sys.argv[1])' "$out/hello.pyc"
clang --target=wasm32 -O1 -c one.c -o "$out/module.wasm"

# Fonts and icons.
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/font.ttf"
cp /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf serif.ttf
sfnt2woff serif.ttf && cp serif.woff "$out/font.woff"
woff2_compress serif.ttf >/dev/null 2>&1 && cp serif.woff2 "$out/font.woff2"
t1asm -b "$here/text/tiny-font.t1" "$out/font.pfb"
t1asm -a "$here/text/tiny-font.t1" "$out/font.pfa"
$python - <<'EOF'
# A 16 x 16 picture in the plain PPM format, for the image tools below.
with open("dot.ppm", "wb") as f:
    f.write(b"P6\n16 16\n255\n")
    f.write(b"".join(bytes((x * 16, y * 16, 128)) for y in range(16) for x in range(16)))
EOF
cwebp -quiet -lossless dot.ppm -o "$out/lossless.webp"
cwebp -quiet dot.ppm -o "$out/lossy.webp"
dwebp -quiet "$out/lossless.webp" -o dot.png
icotool -c -o "$out/icon.ico" dot.png
icotool -c --cursor --hotspot-x=3 --hotspot-y=5 -o "$out/pointer.cur" dot.png
ppm2tiff dot.ppm "$out/picture.tif"

# More images: animated PNG, Photoshop, Netpbm, JPEG 2000; a Matroska file.
pbmmake -white 8 4 | pnmtoplainpnm >"$out/plain.pbm"
ppmmake rgb:10/20/30 8 4 >"$out/raw.ppm"
pnmtopng "$out/raw.ppm" >frame1.png
ppmmake rgb:30/20/10 8 4 | pnmtopng >frame2.png
apngasm "$out/animated.png" frame1.png frame2.png >/dev/null
/usr/bin/convert frame1.png "$out/image.psd"
ppmmake rgb:10/20/30 32 32 >square.ppm  # the default resolution levels want 32 pixels
opj_compress -i square.ppm -o "$out/image.jp2" >/dev/null
printf '1\n00:00:00,000 --> 00:00:01,000\nhello\n' >subtitle.srt
mkvmerge --quiet -o "$out/subtitle.mkv" subtitle.srt

# Audio.
$python - <<'EOF'
# One second of a 440 Hz tone, 16-bit stereo at 44100 Hz.
import math, struct, wave
with wave.open("tone.wav", "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in
                  (int(8000 * math.sin(2 * math.pi * 440 * i / 44100)) for i in range(44100))))
EOF
cp tone.wav "$out/tone.wav"
flac -s -f -T TITLE=Tone -T ARTIST=Quivarro tone.wav -o "$out/tone.flac"
oggenc -Q -t Tone -a Quivarro tone.wav -o "$out/tone.ogg"
lame --quiet --id3v2-only --tt Tone --ta Quivarro tone.wav "$out/tone.mp3"
lame --quiet --id3v1-only --tt Tone --ta Quivarro tone.wav "$out/tone-id3v1.mp3"
# MPEG audio of other versions and layers, with no tag: MPEG-2 and 2.5 by
# their lower sample rates, MPEG-1 layer II.
lame --quiet -t --resample 22.05 tone.wav "$out/tone-mpeg2.mp3"
lame --quiet -t --resample 8 tone.wav "$out/tone-mpeg25.mp3"
twolame --quiet tone.wav "$out/tone.mp2"

# Text in code pages and wide encodings.
for pair in cp1251:russian koi8-r:russian cp866:russian iso-8859-7:greek tis-620:thai \
            shift_jis:japanese euc-jp:japanese; do
    encoding=${pair%%:*} language=${pair#*:}
    iconv -f utf-8 -t "$encoding" "$here/text/$language.txt" >"$out/$language-$encoding.txt"
done
iconv -f utf-8 -t utf-32 "$here/text/greek.txt" >"$out/greek-utf32-bom.txt"
iconv -f utf-8 -t utf-32le "$here/text/greek.txt" >"$out/greek-utf32le.txt"
iconv -f utf-8 -t utf-32be "$here/text/greek.txt" >"$out/greek-utf32be.txt"
cp "$here/text/tool.py" "$out/tool.py"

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

# Disk and partition images, and file systems on them.
truncate -s 2M fat.img && mkfs.vfat -n QVRFAT -i 12345678 fat.img >/dev/null && cp fat.img "$out/fat12.img"
truncate -s 8M fat16.img && mkfs.vfat -F 16 -s 2 -n QVRFAT16 fat16.img >/dev/null && cp fat16.img "$out/fat16.img"
truncate -s 33M fat32.img && mkfs.vfat -F 32 -s 1 -n QVRFAT32 fat32.img >/dev/null && cp fat32.img "$out/fat32.img"
truncate -s 4M ext4.img && mkfs.ext4 -q -F -L qvrext -U 0b2d8c40-5f1e-4a44-9d2c-2f8b1d1a0e01 \
    -E root_owner=0:0 ext4.img && cp ext4.img "$out/ext4.img"
truncate -s 2M ext2.img && mkfs.ext2 -q -F -L old ext2.img && cp ext2.img "$out/ext2.img"
truncate -s 4M ntfs.img && mkntfs -q -F -Q -L QVRNTFS ntfs.img >/dev/null 2>&1 && cp ntfs.img "$out/ntfs.img"
truncate -s 4M exfat.img && mkfs.exfat -L QVREXFAT exfat.img >/dev/null && cp exfat.img "$out/exfat.img"
truncate -s 8M mbr.img
printf 'label: dos\n2048,4096,c,*\n6144,,83\n' | sfdisk -q mbr.img >/dev/null
cp mbr.img "$out/mbr.img"
truncate -s 8M gpt.img
sgdisk -n 1:2048:4095 -t 1:ef00 -c 1:boot -n 2:4096:0 -t 2:8300 -c 2:root gpt.img >/dev/null 2>&1
cp gpt.img "$out/gpt.img"
# Partitions that hold real file systems, each made on its own and written
# in at its partition's start.
put() {  # put IMAGE FILE_SYSTEM START_SECTOR
    dd if="$2" of="$1" bs=512 seek="$3" conv=notrunc status=none
}
truncate -s 4M part-fat16.img && mkfs.vfat -F 16 -s 1 -n EFI part-fat16.img >/dev/null
truncate -s 4M part-ntfs.img && mkntfs -q -F -Q -L QVRDATA part-ntfs.img >/dev/null 2>&1
truncate -s 4M part-exfat.img && mkfs.exfat -L QVRSWAP part-exfat.img >/dev/null
truncate -s 4M part-ext4.img && mkfs.ext4 -q -F -L qvrhome -E root_owner=0:0 part-ext4.img
truncate -s 16M mbr-fs.img
printf 'label: dos\n2048,8192,e,*\n10240,,83\n' | sfdisk -q mbr-fs.img >/dev/null
put mbr-fs.img part-fat16.img 2048 && put mbr-fs.img part-ext4.img 10240
cp mbr-fs.img "$out/mbr-fs.img"
truncate -s 20M gpt-fs.img
sgdisk -n 1:2048:10239 -t 1:ef00 -c 1:boot -n 2:10240:18431 -t 2:0700 -c 2:data \
    -n 3:18432:26623 -t 3:0700 -c 3:exchange -n 4:26624:34815 -t 4:8300 -c 4:home gpt-fs.img >/dev/null 2>&1
put gpt-fs.img part-fat16.img 2048 && put gpt-fs.img part-ntfs.img 10240
put gpt-fs.img part-exfat.img 18432 && put gpt-fs.img part-ext4.img 26624
cp gpt-fs.img "$out/gpt-fs.img"
mkdir -p disc && cp one.c disc/
genisoimage -quiet -J -V QVRDISC -o "$out/disc.iso" disc
genisoimage -quiet -udf -V QVRBRIDGE -o "$out/bridge.iso" disc
truncate -s 2M udf.img && mkudffs --label=QVRUDF udf.img >/dev/null 2>&1 && cp udf.img "$out/udf.img"
for format in vpc vhdx vmdk qcow2 vdi; do
    qemu-img create -q -f $format "$out/disk.$format" 64M
done
qemu-img create -q -f qcow2 -b disk.qcow2 -F qcow2 "$out/overlay.qcow2"

# Objects and executables of other systems.
printf 'section .text use32\nglobal one\none: ret\n' >omf.asm
nasm -f obj omf.asm -o "$out/module.obj"
# XCOFF and ECOFF objects holding a data file, by binutils' own writers.
printf 'qvr object data\n' >payload.bin
objcopy -I binary -O aixcoff-rs6000 -B rs6000:6000 payload.bin "$out/xcoff32.o"
objcopy -I binary -O aix5coff64-rs6000 -B rs6000:6000 payload.bin "$out/xcoff64.o"
objcopy -I binary -O ecoff-littlealpha -B alpha payload.bin "$out/alpha-ecoff.o"
objcopy -I binary -O ecoff-bigmips -B mips payload.bin "$out/mips-ecoff.o"
mkdir -p pascal
printf 'unit qvrunit;\ninterface\nfunction One: Integer;\nimplementation\n' >pascal/qvrunit.pas
printf 'function One: Integer; begin One := 1; end;\nend.\n' >>pascal/qvrunit.pas
fpc -Cn -FUpascal pascal/qvrunit.pas >/dev/null && cp pascal/qvrunit.ppu "$out/qvrunit.ppu"
clang -c -emit-llvm one.c -o "$out/one.bc"
clang --target=x86_64-apple-darwin -c -emit-llvm one.c -o "$out/one-wrapped.bc"  # Darwin wraps it
wasm2wat "$out/module.wasm" -o "$out/module.wat"
# An Android OAT file's shape: a shared object whose read-only data starts
# with the OAT header (its magic and version are this test's).
printf '\t.section .rodata\n\t.globl oatdata\noatdata:\n\t.ascii "oat\\n183\\0"\n' >oat.s
gcc -shared -nostdlib oat.s -o "$out/boot.oat"
# DOS self-extractors: a small real-mode program (its MZ header written out
# here), then a ZIP archive whose offsets zip -A moves past it, or an ARJ one.
cat >dos-stub.asm <<'ASM'
bits 16
    db 'MZ'
    dw image_size % 512             ; bytes in the last page
    dw (image_size + 511) / 512     ; pages
    dw 0, 2                         ; relocations; header paragraphs
    dw 0, 0xFFFF, 0, 0x100, 0       ; memory; ss, sp; checksum
    dw 0, 0, 0x1C, 0                ; ip, cs; relocation table; overlay
    times 32 - ($ - $$) db 0        ; the header's two paragraphs
code:
    push cs
    pop ds
    mov dx, message - code
    mov ah, 9
    int 0x21
    mov ax, 0x4C01
    int 0x21
message: db 'No extractor in this test program.', 13, 10, '$'
    times 128 - ($ - $$) db 0
image_size equ $ - $$
ASM
nasm -f bin dos-stub.asm -o dos-stub.exe
zip -q -X sfx.zip one.c two.s && cat dos-stub.exe sfx.zip >"$out/sfx-zip.exe"
zip -q -A "$out/sfx-zip.exe"
cat dos-stub.exe "$out/sample.arj" >"$out/sfx-arj.exe"
# Windows data files. CHM help by chmcmd (fp-utils); a security catalog is
# CMS signed data of a certificate trust list, whose DER openssl lays out
# from the description below (two members by their hashes) and then signs.
mkdir -p chm
printf '<html><head><title>Qvr</title></head><body><p>Hello.</p></body></html>\n' >chm/index.html
printf '[OPTIONS]\nCompiled file=help.chm\nDefault topic=index.html\n' >chm/help.hhp
printf 'Language=0x407 German (Germany)\nTitle=Qvr help\n\n[FILES]\nindex.html\n' >>chm/help.hhp
(cd chm && chmcmd help.hhp >/dev/null) && cp chm/help.chm "$out/help.chm"
# A program database of MSF 7.00 from lld-link, the same bytes wherever it
# is built: no folder of this machine recorded, no time stamp.
printf 'int answer(void) { return 42; }\nint main(void) { return answer(); }\n' >answer.c
clang --target=i686-pc-windows-msvc -c -g -gcodeview -O1 -fdebug-compilation-dir=. \
    -fcoverage-compilation-dir=. answer.c -o answer.obj
lld-link /nologo /debug /pdb:answer.pdb /pdbaltpath:answer.pdb '/pdbsourcepath:C:\qvr' /nodefaultlib \
    /entry:main /subsystem:console /brepro answer.obj /out:answer.exe
cp answer.pdb "$out/msvc32.pdb"
cat >ctl.cnf <<'END'
asn1 = SEQUENCE:ctl
[ctl]
usage = SEQUENCE:usage
identifier = FORMAT:HEX,OCTETSTRING:51565231
updated = UTCTIME:200913122640Z
algorithm = SEQUENCE:algorithm
subjects = SEQUENCE:subjects
[usage]
purpose = OID:1.3.6.1.4.1.311.12.1.1
[algorithm]
oid = OID:1.3.6.1.4.1.311.12.1.2
params = NULL
[subjects]
first = SEQUENCE:first
second = SEQUENCE:second
[first]
hash = FORMAT:HEX,OCTETSTRING:0123456789ABCDEF0123456789ABCDEF01234567
attributes = SET:none
[second]
hash = FORMAT:HEX,OCTETSTRING:89ABCDEF0123456789ABCDEF0123456789ABCDEF
attributes = SET:none
[none]
END
openssl asn1parse -genconf ctl.cnf -out ctl.der -noout
openssl req -x509 -newkey rsa:2048 -nodes -keyout catalog-key.pem -out catalog-cert.pem \
    -subj /CN=qvr-catalog -days 3650 2>/dev/null
openssl cms -sign -binary -nodetach -noattr -nosmimecap -in ctl.der \
    -econtent_type 1.3.6.1.4.1.311.10.1 -signer catalog-cert.pem -inkey catalog-key.pem \
    -outform DER -out "$out/security.cat"
# Documents and text formats.
tiff2pdf -o picture.pdf "$out/picture.tif"
{ printf 'Content-Type: application/pdf\r\n\r\n'; cat picture.pdf; } >"$out/mail-header.pdf"
pnmtops -quiet dot.ppm >"$out/picture.ps"
printf 'Qvr notes\n.sp\nOne page of text.\n' | groff -Tps >"$out/notes.ps"
pbmmake -black 8 8 | potrace -s -o "$out/dot.svg"
$python - "$out" <<'EOF2'
# JSON, JSON Lines, XML in an 8-bit code page and in UTF-16, OpenStreetMap
# data and a property list, each written by its Python module.
import json, plistlib, sys
import xml.etree.ElementTree as ET
out = sys.argv[1]
with open(f"{out}/settings.json", "w") as f:
    json.dump({"name": "qvr", "tags": ["a", "b"], "size": 3}, f, indent=2)
with open(f"{out}/events.jsonl", "w") as f:
    for i in range(3):
        f.write(json.dumps({"event": i, "ok": True}) + "\n")
catalog = ET.Element("catalog")
ET.SubElement(catalog, "item", name="caf\u00e9").text = "cr\u00e8me br\u00fbl\u00e9e"
ET.ElementTree(catalog).write(f"{out}/latin1.xml", encoding="ISO-8859-1", xml_declaration=True)
ET.ElementTree(catalog).write(f"{out}/utf16.xml", encoding="UTF-16", xml_declaration=True)
osm = ET.Element("osm", version="0.6", generator="qvr-fixtures")
for i, (lat, lon) in enumerate([("52.5", "13.4"), ("52.6", "13.5")], 1):
    ET.SubElement(osm, "node", id=str(i), lat=lat, lon=lon)
way = ET.SubElement(osm, "way", id="10")
for i in (1, 2):
    ET.SubElement(way, "nd", ref=str(i))
ET.ElementTree(osm).write(f"{out}/map.osm", encoding="UTF-8", xml_declaration=True)
with open(f"{out}/settings.plist", "wb") as f:
    plistlib.dump({"Name": "qvr", "Count": 2}, f, fmt=plistlib.FMT_XML)
EOF2
printf '<?xml version="1.0" encoding="IBM037"?>\n<note>hi</note>\n' | iconv -f utf-8 -t IBM037 >"$out/ebcdic.xml"
printf '"""Qvr fixture module."""\n' >qvrpage.py && $python -m pydoc -w qvrpage >/dev/null
cp qvrpage.html "$out/page.html"
head -c 256 numbers.txt >firmware.bin
# objcopy names the output file in the S-record header: made here, then copied.
objcopy -I binary -O srec --change-addresses=0x1000 firmware.bin firmware.srec
objcopy -I binary -O ihex --change-addresses=0x08000000 firmware.bin firmware.hex
cp firmware.srec firmware.hex "$out/"
printf 'qvr-secret\n' >vault-password
printf 'token: qvr\n' >secret.yml
LC_ALL=C.UTF-8 ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible \
    ansible-vault encrypt --vault-password-file vault-password --output "$out/secret.vault" secret.yml >/dev/null 2>&1
# No tool here writes GEDCOM: a small file laid out from the published 5.5.1 grammar.
cp "$here/text/family.ged" "$out/family.ged"

# Keys and certificates.
openssl req -x509 -newkey rsa:2048 -nodes -keyout rsa.key -subj "/O=Quivarro/CN=qvr.example" \
    -days 30 -out "$out/cert.pem" 2>/dev/null
openssl x509 -in "$out/cert.pem" -outform DER -out "$out/cert.der"
openssl pkcs8 -topk8 -nocrypt -in rsa.key -outform DER -out "$out/key.p8"
openssl pkcs8 -topk8 -v2 aes-256-cbc -passout pass:qvr -in rsa.key -outform DER -out "$out/key-encrypted.p8"
openssl rsa -in rsa.key -traditional -outform DER -out "$out/rsa-pkcs1.der" 2>/dev/null
openssl pkcs12 -export -inkey rsa.key -in "$out/cert.pem" -passout pass:qvr -out "$out/store.p12"
openssl pkcs12 -in "$out/store.p12" -nodes -passin pass:qvr -out "$out/store-contents.pem"
openssl crl2pkcs7 -nocrl -certfile "$out/cert.pem" -outform DER -out "$out/bundle.p7b"
printf 'hello\n' >note.txt
openssl smime -sign -binary -nodetach -in note.txt -signer "$out/cert.pem" -inkey rsa.key \
    -outform DER -out "$out/signed.p7s"
openssl smime -encrypt -aes256 -binary -in note.txt -outform DER -out "$out/enveloped.p7m" "$out/cert.pem"
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.key
openssl pkey -in ec.key -pubout -outform DER -out "$out/ec-public.der"
openssl req -new -key ec.key -subj "/CN=request.example" -outform DER -out "$out/request.csr"
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
pgp() {  # gpg at a fixed time, without a passphrase, its warnings of the fixed time silenced
    gpg --batch --quiet --faked-system-time 20200913T122640! --pinentry-mode loopback --passphrase '' \
        "$@" 2>/dev/null
}
pgp --quick-gen-key 'Qvr Test <qvr@example.org>' ed25519 sign never >/dev/null
pgp --quick-add-key "$(pgp --list-keys --with-colons | awk -F: '/^fpr/ {print $10; exit}')" cv25519 encr never >/dev/null
pgp --export qvr@example.org >"$out/public.gpg"
pgp --armor --export qvr@example.org >"$out/public.asc"
pgp --export-secret-keys qvr@example.org >"$out/secret.gpg"
pgp --detach-sign -o "$out/note.sig" note.txt
pgp --sign -o "$out/note-signed.gpg" note.txt
pgp --trust-model always -r qvr@example.org --encrypt -o "$out/note.gpg" note.txt
gpgconf --kill all 2>/dev/null || true

# Captures: a few packets from a hex dump, written by the capture tools.
printf '%s\n' '0000  ff ff ff ff ff ff 02 00 00 00 00 01 08 06 00 01' \
    '0010  08 00 06 04 00 01 02 00 00 00 00 01 c0 a8 00 01' \
    '0020  00 00 00 00 00 00 c0 a8 00 02' '' \
    '0000  02 00 00 00 00 01 02 00 00 00 00 02 08 06 00 01' \
    '0010  08 00 06 04 00 02 02 00 00 00 00 02 c0 a8 00 02' \
    '0020  02 00 00 00 00 01 c0 a8 00 01' >packets.txt
text2pcap -q -F pcap packets.txt "$out/capture.pcap"
text2pcap -q -F pcapng packets.txt "$out/capture.pcapng"
editcap -F nsecpcap "$out/capture.pcap" "$out/capture-ns.pcap"

mkdir -p "$final"
cp -R "$out"/. "$final"/
