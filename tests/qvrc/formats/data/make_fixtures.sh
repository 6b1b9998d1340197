#!/usr/bin/env bash
# Data files, each by the tool that writes it: bytecode of Lua, LuaJIT,
# Python and WebAssembly, Unix data files, databases and catalogs, property
# lists, and fonts.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
cp "$shared"/one.c .

# Bytecode.
printf 'print("hello")\n' >hello.lua
luac5.1 -o "$out/hello51.luac" hello.lua
luac5.3 -o "$out/hello53.luac" hello.lua
luac5.4 -o "$out/hello54.luac" hello.lua
luajit -b hello.lua "$out/hello.ljbc"
printf 'print("hello")\n' >hello.py
$python -c 'import py_compile, sys; py_compile.compile("hello.py", cfile=sys.argv[1])' "$out/hello.pyc"
clang --target=wasm32 -O1 -c one.c -o "$out/module.wasm"
$python -c 'import plistlib, sys; open(sys.argv[1], "wb").write(plistlib.dumps({"a": 1, "b": [1, 2]}, fmt=plistlib.FMT_BINARY))' \
    "$out/sample.bplist"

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

# Databases and catalogs.
sqlite3 "$out/sample.sqlite" 'PRAGMA page_size=4096; CREATE TABLE t(x); INSERT INTO t VALUES(1);'
sqlite3 "$out/wal.sqlite" 'PRAGMA journal_mode=WAL; CREATE TABLE t(x);' >/dev/null
printf 'msgid ""\nmsgstr "Project-Id-Version: qvrdemo 1.0\\nLanguage: de\\nContent-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Hello"\nmsgstr "Hallo"\n\nmsgid "World"\nmsgstr "Welt"\n' >de.po
msgfmt de.po -o "$out/catalog.mo"

# Fonts.
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/font.ttf"
cp /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf serif.ttf
sfnt2woff serif.ttf && cp serif.woff "$out/font.woff"
woff2_compress serif.ttf >/dev/null 2>&1 && cp serif.woff2 "$out/font.woff2"
t1asm -b "$here/sources/tiny-font.t1" "$out/font.pfb"
t1asm -a "$here/sources/tiny-font.t1" "$out/font.pfa"

# Tables, web fonts and torrents, each by the tool that writes it. ogr2ogr
# writes a table without geometry as a lone .dbf, dated as asked.
printf 'name,size\nnotes.txt,1160\ntable.csv,25\n' >files.csv
ogr2ogr -q -f "ESRI Shapefile" -lco DBF_DATE_LAST_UPDATE=2020-09-13 tables files.csv
cp tables/files.dbf "$out/files.dbf"
mkeot /usr/share/wine/fonts/marlett.ttf http://example.org/ >"$out/marlett.eot"
seq 1 2000 >numbers.txt
mkdir folder && cp one.c numbers.txt folder/
mktorrent -d -a http://tracker.example.org/announce -c "qvr test" -l 15 -o "$out/single.torrent" \
    numbers.txt >/dev/null
mktorrent -d -p -a http://tracker.example.org/announce -l 15 -o "$out/folder.torrent" folder >/dev/null
transmission-create -t http://tracker.example.org/announce -o "$out/transmission.torrent" \
    numbers.txt >/dev/null
