#!/usr/bin/env bash
# Documents and text, each by the tool that writes it: text in code pages
# and wide encodings, PDF, PostScript, SVG, JSON, XML, HTML, hex records,
# Ansible Vault, and WebAssembly's text form. TIFF_PICTURE (a media
# fixture) becomes the PDF, WASM_MODULE (a data fixture) the text module.
#
#   make_fixtures.sh OUT_FOLDER TIFF_PICTURE WASM_MODULE
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
picture=$2 module=$3

# Text in code pages and wide encodings.
for pair in cp1251:russian koi8-r:russian cp866:russian iso-8859-7:greek tis-620:thai \
            shift_jis:japanese euc-jp:japanese; do
    encoding=${pair%%:*} language=${pair#*:}
    iconv -f utf-8 -t "$encoding" "$here/sources/$language.txt" >"$out/$language-$encoding.txt"
done
iconv -f utf-8 -t utf-32 "$here/sources/greek.txt" >"$out/greek-utf32-bom.txt"
iconv -f utf-8 -t utf-32le "$here/sources/greek.txt" >"$out/greek-utf32le.txt"
iconv -f utf-8 -t utf-32be "$here/sources/greek.txt" >"$out/greek-utf32be.txt"
cp "$here/sources/tool.py" "$out/tool.py"
wasm2wat "$module" -o "$out/module.wat"

# An installer package with its summary information alone.
msibuild "$out/real.msi" -s 'Fixture' 'Quivarro' ';1033' '{6C1D3F0A-6E0B-4C55-9E33-5A1C2D3E4F50}'

# Documents and text formats.
$python "$shared/dot_ppm.py" dot.ppm
tiff2pdf -o picture.pdf "$picture"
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
seq 1 2000 >numbers.txt && head -c 256 numbers.txt >firmware.bin
# objcopy names the output file in the S-record header: made here, then copied.
objcopy -I binary -O srec --change-addresses=0x1000 firmware.bin firmware.srec
objcopy -I binary -O ihex --change-addresses=0x08000000 firmware.bin firmware.hex
cp firmware.srec firmware.hex "$out/"
printf 'qvr-secret\n' >vault-password
printf 'token: qvr\n' >secret.yml
LC_ALL=C.UTF-8 ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible \
    ansible-vault encrypt --vault-password-file vault-password --output "$out/secret.vault" secret.yml >/dev/null 2>&1
# No tool here writes GEDCOM: a small file laid out from the published 5.5.1 grammar.
cp "$here/sources/family.ged" "$out/family.ged"
