#!/usr/bin/env bash
# Files that hold other files, each part made by the tool that writes it,
# and the near misses that must hold nothing; holds.expected says, for each,
# what the holds: line names, with the offsets taken from the parts' sizes
# and from pefile, not from the scanner:
#   pe-zip-7z-png.exe   a MinGW program, then a ZIP, a 7z and a PNG, as cat lays them
#   pe-sfx-zip.exe      a MinGW program and a ZIP whose offsets zip -A made absolute
#   pdf-zip.pdf         a PDF (tiff2pdf's) and a ZIP behind it
#   fw-plain.bin        erased flash (0xFF) with a gzip, a squashfs and a cpio (newc)
#                       at 4 KiB steps; the cpio keeps a PNG stored (the cpio's, not
#                       listed) and the squashfs a ZIP (compressed away)
#   fw-kernel.bin       a uImage (mkimage, of a gzip: the uImage's), a device tree
#                       (dtc), a squashfs and a gzipped cpio
#   dll-png-signed.dll  a MinGW DLL with a PNG as an RCDATA resource (windres),
#                       signed by osslsigncode with a throw-away certificate
#   pe-pdf-zip.exe      a program that is a PDF and a ZIP too (see below)
#   magic-alone.bin, pe-magic-strings.exe, pe-bad-png.exe, pe-cut-zip.exe,
#   zip-in-gzip.gz, zip-in-gzip-stored.gz, noise.xz: the near misses (below)
#
#   make_holds.sh OUT_FOLDER MINGW_GCC MINGW_WINDRES
source "$(dirname "$0")/../fixtures/fixture_script.sh"
gcc=$2 windres=$3
expected=$out/holds.expected
: >"$expected"

# NAME TEXT: the holds: line of NAME holds TEXT ("-": NAME has no holds: line).
expect() { printf '%s\t%s\n' "$1" "$2" >>"$expected"; }
hex() { printf '0x%X' "$1"; }
size() { stat -c %s "$1"; }
# Noise that is the same on every run: AES-CTR of zeros under a fixed key
# (openssl ends on SIGPIPE when head has enough).
noise() { # SEED COUNT: another SEED (one hex digit) gives other bytes
    openssl enc -aes-128-ctr -nosalt -K 000102030405060708090a0b0c0d0e0f \
        -iv "${1}0000000000000000000000000000000" -in /dev/zero 2>/dev/null |
        head -c "$2" || true
}

printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >hello.c
"$gcc" -O2 -s hello.c -o hello.exe
exe=$(size hello.exe)
printf 'first member\n' >a.txt && seq 1 3000 >b.txt && printf 'third\n' >c.txt
touch -d @"$SOURCE_DATE_EPOCH" a.txt b.txt c.txt
zip -q -X payload.zip a.txt b.txt c.txt
7z a -bd -bso0 -bsp0 -mtm=off payload.7z a.txt b.txt
ppmmake rgb:20/60/a0 64 64 | pnmtopng >image.png

# Appended, each on its own: the ZIP's offsets stay relative to its own start.
cat hello.exe payload.zip payload.7z image.png >"$out/pe-zip-7z-png.exe"
sevenzip_at=$((exe + $(size payload.zip))) png_at=$((exe + $(size payload.zip) + $(size payload.7z)))
expect pe-zip-7z-png.exe "ZIP at $(hex "$exe") (3 entries, "
expect pe-zip-7z-png.exe "7z at $(hex "$sevenzip_at") ("
expect pe-zip-7z-png.exe "PNG at $(hex "$png_at") (64 x 64, "
cat hello.exe payload.zip >sfx.exe && zip -q -A sfx.exe && cp sfx.exe "$out/pe-sfx-zip.exe"
expect pe-sfx-zip.exe "also a ZIP archive from $(hex "$exe") (3 entries)"

# A PDF with a ZIP behind it.
ppmmake rgb:80/10/10 16 16 | pnmtotiff >page.tif 2>/dev/null
tiff2pdf -o doc.pdf page.tif
printf 'one\n' >one.txt && seq 1 500 >two.txt && touch -d @"$SOURCE_DATE_EPOCH" one.txt two.txt
zip -q -X inner.zip one.txt two.txt
cat doc.pdf inner.zip >"$out/pdf-zip.pdf"
expect pdf-zip.pdf "ZIP at $(hex "$(size doc.pdf)") (2 entries, "

# Firmware-like images: each part at the next 4 KiB step of erased flash.
mkdir -p root/etc initrd
printf 'root:x:0:0::/root:/bin/sh\n' >root/etc/passwd && seq 1 400 >root/etc/numbers
printf 'inside\n' >z.txt && zip -q -X root/etc/inside.zip z.txt
printf '#!/bin/sh\necho init\n' >initrd/init && cp image.png initrd/logo.png
find root initrd -exec touch -h -d @"$SOURCE_DATE_EPOCH" {} +
seq 1 2000 | gzip -9 -n >part.gz
mksquashfs root part.sqfs -quiet -noappend -all-root -comp xz >/dev/null
(cd initrd && find . | LC_ALL=C sort | cpio -o -H newc --reproducible --quiet) >part.cpio
gzip -9 -n -c part.cpio >part.cpio.gz
seq 1 300 | gzip -9 -n >kernel.gz
mkimage -A arm -O linux -T kernel -C gzip -a 0x8000 -e 0x8000 -n 'qvr test kernel' \
    -d kernel.gz part.uimage >/dev/null
printf '/dts-v1/;\n/ { model = "qvr test board"; compatible = "qvr,test"; };\n' >board.dts
dtc -q -I dts -O dtb -o part.dtb board.dts
# IMAGE PART: lays PART at IMAGE's next 4 KiB step; sets $at to where.
place() {
    at=$(( ($(size "$1") + 4095) / 4096 * 4096 ))
    head -c $((at - $(size "$1"))) /dev/zero | tr '\0' '\377' >>"$1"
    cat "$2" >>"$1"
}
{ printf 'boot loader v1\0'; head -c 4081 /dev/zero | tr '\0' '\377'; } >"$out/fw-plain.bin"
place "$out/fw-plain.bin" part.gz && expect fw-plain.bin "gzip at $(hex "$at") ("
place "$out/fw-plain.bin" part.sqfs && expect fw-plain.bin "squashfs at $(hex "$at") (xz, "
place "$out/fw-plain.bin" part.cpio && expect fw-plain.bin "cpio at $(hex "$at") (3 members, "
place "$out/fw-plain.bin" /dev/null
expect fw-plain.bin '!PNG'  # the cpio's
expect fw-plain.bin '!ZIP'  # compressed in the squashfs
{ printf 'VNDR\0\0\0\1qvr-board\0'; head -c 4078 /dev/zero | tr '\0' '\377'; } >"$out/fw-kernel.bin"
place "$out/fw-kernel.bin" part.uimage
expect fw-kernel.bin "uImage at $(hex "$at") (\"qvr test kernel\", Linux kernel, "
expect fw-kernel.bin "!gzip at $(hex $((at + 64)))"  # the uImage's payload
place "$out/fw-kernel.bin" part.dtb
expect fw-kernel.bin "device tree at $(hex "$at") (model \"qvr test board\", "
place "$out/fw-kernel.bin" part.sqfs && expect fw-kernel.bin "squashfs at $(hex "$at") (xz, "
place "$out/fw-kernel.bin" part.cpio.gz && expect fw-kernel.bin "gzip at $(hex "$at") ("

# A DLL with a PNG resource, signed; the offsets from pefile.
printf 'LOGO RCDATA "image.png"\n' >res.rc
"$windres" res.rc -O coff -o res.o
printf '__declspec(dllexport) int answer(void) { return 42; }\n' >lib.c
"$gcc" -shared -O2 -s lib.c res.o -o plain.dll
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj '/CN=QVR Holds Signer' \
    -keyout key.pem -out cert.pem 2>/dev/null
osslsigncode sign -certs cert.pem -key key.pem -n 'QVR test' -h sha256 \
    -in plain.dll -out "$out/dll-png-signed.dll" >/dev/null
$python - "$out/dll-png-signed.dll" >>"$expected" <<'EOF'
import sys, pefile
pe = pefile.PE(sys.argv[1])
for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    for name in kind.directory.entries:
        for language in name.directory.entries:
            at = pe.get_offset_from_rva(language.data.struct.OffsetToData)
            print("dll-png-signed.dll\tPNG at 0x%X (64 x 64, " % at)
security = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
    pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]]
print("dll-png-signed.dll\tPKCS #7 signed data at 0x%X (" % (security.VirtualAddress + 8))
print("dll-png-signed.dll\t!X.509")  # the signer's certificate is the signature's
EOF

# A program that is a PDF and a ZIP too, in the published layout of such
# files: "%PDF-1.4" and a binary comment over the MS-DOS stub at 0x40 (a
# reader takes a header within the first KiB; the loader never runs the
# stub); the PDF's objects behind the program, its table's offsets moved by
# the program's size and counted from the header, as qpdf and poppler count
# them when the header is not the file's first byte (the one step done here
# by hand, in Python); a ZIP
# behind them, its offsets made absolute by zip -A and "startxref N %%EOF"
# as its comment (zip -z), so that the file's last bytes end both.
printf '#include <stdio.h>\nint main(void) { puts("three at once"); return 0; }\n' >three.c
"$gcc" -O2 -s three.c -o three.exe
printf 'in the zip\n' >inside.txt && seq 1 200 >more.txt
touch -d @"$SOURCE_DATE_EPOCH" inside.txt more.txt
zip -q -X polyglot.zip inside.txt more.txt
$python - three.exe doc.pdf body.bin startxref.txt <<'EOF'
import re, sys
exe, pdf = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
header = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
assert 0x40 + len(header) <= int.from_bytes(exe[0x3C:0x40], "little")
HEADER_AT = 0x40
exe = exe[:HEADER_AT] + header + exe[HEADER_AT + len(header):]
first = pdf.index(b"\n", pdf.index(b"\n") + 1) + 1   # after the header and its comment
body, shift = pdf[first:], len(exe) - HEADER_AT - first
xref = body.rindex(b"\nxref\n") + 1
trailer = body.index(b"trailer", xref)
def moved(m):
    shifted = int(m.group(1)) + (shift if m.group(3) == b"n" else 0)
    return b"%010d %s %s" % (shifted, m.group(2), m.group(3))
table = re.sub(rb"(\d{10}) (\d{5}) ([nf])", moved, body[xref:trailer])
body = body[:xref] + table + body[trailer:body.rindex(b"startxref")]
open(sys.argv[1], "wb").write(exe)
open(sys.argv[3], "wb").write(body)
open(sys.argv[4], "w").write("\nstartxref\n%d\n%%%%EOF\n" % (len(exe) - HEADER_AT + xref))
EOF
cat three.exe body.bin polyglot.zip >poly.exe
zip -q -A poly.exe
zip -q -z poly.exe <startxref.txt
cp poly.exe "$out/pe-pdf-zip.exe"
expect pe-pdf-zip.exe "also a PDF document, header at 0x40 (version 1.4), also a ZIP archive from $(hex $(( $(size three.exe) + $(size body.bin) ))) (2 entries)"

# Near misses. Marks one after another with nothing behind them.
{ printf 'data PK\003\004 \211PNG\r\n\032\n 7z\274\257\047\034 MSCF\0\0\0\0 \375''7zXZ\0'
  printf ' \050\265\057\375 hsqs 070701 %%PDF-1.7 \177ELF MZ \037\213\010 Rar!\032\007\001\000'
  printf ' SQLite format 3\0 \320\015\376\355 \047\005\031\126 \377\330\377\340 _FVH HdrS end\n'
} >"$out/magic-alone.bin"
expect magic-alone.bin -
# A program whose data holds marks as strings, as a file-type tool's tables do.
cat >strings.c <<'EOF'
static const char marks[][16] = {
    "PK\003\004\024\000", "\211PNG\r\n\032\n", "7z\274\257\047\034", "MSCF",
    "\3757zXZ", "\177ELF\001\001\001", "\037\213\010", "%PDF-1.4", "hsqs", "070701",
};
int main(int argc, char **argv) { (void)argv; return marks[argc % 10][0]; }
EOF
"$gcc" -O2 -s strings.c -o "$out/pe-magic-strings.exe"
expect pe-magic-strings.exe -
# A PNG whose header no longer matches its CRC: one bit of its width flipped.
{ head -c 19 image.png; printf '\101'; tail -c +21 image.png; } >bad.png
cat hello.exe bad.png >"$out/pe-bad-png.exe"
expect pe-bad-png.exe -
# A ZIP cut before its central directory.
seq 1 3000 >n.txt && touch -d @"$SOURCE_DATE_EPOCH" n.txt && zip -q -X whole.zip n.txt
head -c $(( $(size whole.zip) - 80 )) whole.zip >cut.zip
cat hello.exe cut.zip >"$out/pe-cut-zip.exe"
expect pe-cut-zip.exe -
# A ZIP inside a gzip: deflated, no mark of it survives; stored (the noise
# around it keeps deflate to stored blocks), the whole ZIP lies in the
# gzip's bytes, and is the gzip's.
gzip -9 -n -c whole.zip >"$out/zip-in-gzip.gz"
expect zip-in-gzip.gz -
noise 1 3000 >r.bin && touch -d @"$SOURCE_DATE_EPOCH" r.bin && zip -q -0 -X stored.zip r.bin
{ noise 2 40000; cat stored.zip; noise 3 20000; } | gzip -9 -n >"$out/zip-in-gzip-stored.gz"
grep -q -a "$(printf 'PK\003\004')" "$out/zip-in-gzip-stored.gz"  # the ZIP lies there whole
expect zip-in-gzip-stored.gz -
# Noise compressed: its marks come by chance.
noise 4 $((128 << 10)) | xz -0 -T1 >"$out/noise.xz"
expect noise.xz -
