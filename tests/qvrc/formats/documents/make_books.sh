#!/usr/bin/env bash
# Documents and e-books, each by the tool that writes its format: DjVu
# pages and a bundled document (djvulibre), Mobipocket, KF8, PalmDOC and
# Microsoft Reader books (calibre's ebook-convert), a PDF form and its FDF
# (ghostscript, pdftk). No tool here writes Hangul word processor files:
# HWP 5's header and summary streams are laid out from Hancom's published
# format and the property set layout of the OLE summary information, and
# gsf puts them into a real compound file; HWPX is a real zip of a
# laid-out mimetype entry.
#
#   make_books.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
export HOME=$work  # calibre keeps its settings there

# DjVu: a photo page (IW44), a bilevel page (JB2), the two bundled.
convert -size 32x24 gradient:red-blue -depth 8 page.ppm
convert -size 64x48 xc:white -fill black -draw "rectangle 8,8 40,30" -monochrome page.pbm
c44 -dpi 100 page.ppm photo.djvu
cjb2 -dpi 300 page.pbm bitonal.djvu
djvm -c bundle.djvu photo.djvu bitonal.djvu
cp photo.djvu bitonal.djvu bundle.djvu "$out/"

# E-books, their title and author given; one title beyond ASCII.
printf 'Chapter one\n\nA short book for a test.\n' >book.txt
ebook-convert book.txt "$out/book.mobi" --title "Test Book" --authors "Ann Author" >/dev/null 2>&1 &
ebook-convert book.txt "$out/book.azw3" --title "Caf$(printf '\xc3\xa9') $(printf '\xc2\xb7') Book" \
    --authors "Ann Author" >/dev/null 2>&1 &
ebook-convert book.txt "$out/book.pdb" --title "Test Book" --authors "Ann Author" >/dev/null 2>&1 &
ebook-convert book.txt "$out/book.lit" --title "Test Book" --authors "Ann Author" >/dev/null 2>&1 &
wait

# A one-page form (a text field through pdfmark) and the form data pdftk takes from it.
cat >form.ps <<'PS'
%!PS
[ /_objdef {f1} /type /dict /OBJ pdfmark
[ {f1} << /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [72 700 272 720] /F 4 >> /PUT pdfmark
[ {Page1} << /Annots [ {f1} ] >> /PUT pdfmark
[ {Catalog} << /AcroForm << /Fields [ {f1} ] >> >> /PUT pdfmark
/Helvetica findfont 12 scalefont setfont 72 730 moveto (Form) show showpage
PS
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=form.pdf form.ps
pdftk form.pdf generate_fdf output "$out/form.fdf"

# HWP 5: FileHeader (the signature NUL-padded to 32 bytes, version 5.0.5.0
# as le32 0x05000500, properties le32 1: compressed, 256 bytes in all); the
# summary: a property set stream (byte order FFFE, version 0, system, class,
# one set: its format id and offset 48), the set (size, count, then id and
# offset pairs) holding the title (2) and author (4) as VT_LPWSTR (0x1F: a
# count of UTF-16 units with the NUL, the units, padded to 4 bytes).
mkdir hwp
$python - hwp <<'PY'
import struct, sys
folder = sys.argv[1]
header = b"HWP Document File".ljust(32, b"\0") + struct.pack("<II", 0x05000500, 1)
open(folder + "/FileHeader", "wb").write(header.ljust(256, b"\0"))
def wide(text):
    units = (text + "\0").encode("utf-16-le")
    value = struct.pack("<II", 0x1F, len(units) // 2) + units
    return value + b"\0" * (-len(value) % 4)
values = [(2, wide("Caf\u00e9 \u00b7 report")), (4, wide("Ann Author"))]
offset, pairs, body = 8 + 8 * len(values), b"", b""
for pid, value in values:
    pairs += struct.pack("<II", pid, offset + len(body))
    body += value
section = struct.pack("<II", 8 + len(pairs) + len(body), len(values)) + pairs + body
hwp_summary = bytes.fromhex("60b6a29f6110d411b4c6006097c09d8c")  # {9FA2B660-1061-11D4-B4C6-006097C09D8C}
stream = struct.pack("<HHI", 0xFFFE, 0, 0x00020006) + bytes(16) + struct.pack("<I", 1)
stream += hwp_summary + struct.pack("<I", 48) + section
open(folder + "/\x05HwpSummaryInformation", "wb").write(stream)
open(folder + "/PrvText", "wb").write("Caf\u00e9 report\r\n".encode("utf-16-le"))
PY
(cd hwp && gsf createole "$out/report.hwp" FileHeader $'\005HwpSummaryInformation' PrvText >/dev/null 2>&1)
# A near miss: a stream of that name without the signature.
mkdir other && printf 'HWP Document? No: another program keeps its header here.\n' >other/FileHeader
(cd other && gsf createole "$out/other-header.ole" FileHeader >/dev/null 2>&1)
# HWPX: a zip whose first entry, stored, is its mimetype.
mkdir hwpx && cd hwpx && printf 'application/hwp+zip' >mimetype && mkdir Contents
printf '<?xml version="1.0" encoding="UTF-8"?>\n<hh:head xmlns:hh="http://www.hancom.co.kr/hwpml/2011/head"/>\n' >Contents/header.xml
zip -q -X -0 "$out/report.hwpx" mimetype && zip -q -X "$out/report.hwpx" Contents/header.xml
