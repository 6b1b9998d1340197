# Files made by the real tools at build time (archives, compressed and
# compound files, images) into ${CMAKE_BINARY_DIR}/fixtures/: the scanner's
# tests read them from there (beside bin/), and the fuzzer takes them as
# seeds. qvr_tool_fixture(NAME COMMAND) adds one.
set(QVR_FIXTURES ${CMAKE_BINARY_DIR}/fixtures)
set(qvr_input ${QVR_FIXTURES}/input)
string(REPEAT "notes for the scanner's tests\n" 40 qvr_notes)
set(qvr_inputs
    "notes.txt|${qvr_notes}"
    "data/table.csv|name,size\nnotes.txt,1160\n"
    "META-INF/MANIFEST.MF|Manifest-Version: 1.0\n"
    "[Content_Types].xml|<Types/>\n"
    "word/document.xml|<document/>\n"
    "WordDocument|a legacy Word document's main stream\n"
    "Workbook|a legacy Excel workbook's main stream\n")
foreach(entry IN LISTS qvr_inputs)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 content)
    file(CONFIGURE OUTPUT "${qvr_input}/${path}" CONTENT "${content}" @ONLY)
endforeach()

set(qvr_tool_fixtures)
# One fixture: `command` is run by the shell in the input folder and writes
# the fixture to the path in $OUT; a failing tool fails the build.
function(qvr_tool_fixture name command)
    set(out ${QVR_FIXTURES}/${name})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${out}
        COMMAND ${CMAKE_COMMAND} -E env OUT=${out} sh -c "${command}"
        WORKING_DIRECTORY ${qvr_input}
        DEPENDS ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "fixture ${name}" VERBATIM)
    set(qvr_tool_fixtures ${qvr_tool_fixtures} ${out} PARENT_SCOPE)
endfunction()

qvr_tool_fixture(real.zip "zip -q -X \"$OUT\" notes.txt data/table.csv")
qvr_tool_fixture(real-comment.zip
    "echo 'a comment after the end record' | zip -q -X -z \"$OUT\" notes.txt")
qvr_tool_fixture(real-zip64.zip "zip -q -X -fz \"$OUT\" notes.txt data/table.csv")
# With the extra fields zip writes by default, so that the walk steps over them.
qvr_tool_fixture(real.jar "zip -q \"$OUT\" notes.txt META-INF/MANIFEST.MF")
qvr_tool_fixture(real.docx "zip -q \"$OUT\" '[Content_Types].xml' word/document.xml")
qvr_tool_fixture(real.gz "gzip -9 -c notes.txt > \"$OUT\"")
qvr_tool_fixture(real-no-name.gz "gzip -n -c notes.txt > \"$OUT\"")
qvr_tool_fixture(real-1.bz2 "bzip2 -1 -c notes.txt > \"$OUT\"")
qvr_tool_fixture(real-9.bz2 "bzip2 -9 -c notes.txt > \"$OUT\"")
qvr_tool_fixture(real-crc32.xz "xz --check=crc32 -c notes.txt > \"$OUT\"")
qvr_tool_fixture(real-sha256.xz "xz --check=sha256 -c notes.txt > \"$OUT\"")
qvr_tool_fixture(real.7z "7z a -bd -bso0 -bsp0 \"$OUT\" notes.txt data/table.csv")
qvr_tool_fixture(real.cab "gcab -c \"$OUT\" notes.txt data/table.csv")
qvr_tool_fixture(real-compressed.cab "gcab -c -z \"$OUT\" notes.txt")
# Compound files: streams named as Office names them, and an installer
# package with its summary information.
qvr_tool_fixture(real.doc "gsf createole \"$OUT\" WordDocument notes.txt >/dev/null 2>&1")
qvr_tool_fixture(real.xls "gsf createole \"$OUT\" notes.txt Workbook >/dev/null 2>&1")
qvr_tool_fixture(real.msi
    "msibuild \"$OUT\" -s 'Fixture' 'Quivarro' ';1033' '{6C1D3F0A-6E0B-4C55-9E33-5A1C2D3E4F50}'")
# Images from netpbm: a palette and a true-colour PNG, baseline and
# progressive JPEG, GIF, and BMP with the Windows and the OS/2 header.
qvr_tool_fixture(real-palette.png "ppmmake red 64 48 | pnmtopng > \"$OUT\"")
qvr_tool_fixture(real-rgb.png "ppmmake red 64 48 | pnmtopng -force > \"$OUT\"")
qvr_tool_fixture(real.jpg "ppmmake red 64 48 | pnmtojpeg > \"$OUT\"")
qvr_tool_fixture(real-progressive.jpg "ppmmake red 64 48 | pnmtojpeg --progressive > \"$OUT\"")
qvr_tool_fixture(real.gif "ppmmake red 64 48 | ppmtogif 2>/dev/null > \"$OUT\"")
qvr_tool_fixture(real.bmp "ppmmake red 64 48 | ppmtobmp -bpp 24 2>/dev/null > \"$OUT\"")
qvr_tool_fixture(real-os2.bmp "ppmmake red 64 48 | ppmtobmp -os2 -bpp 24 2>/dev/null > \"$OUT\"")
add_custom_target(qvrc_tool_fixtures ALL DEPENDS ${qvr_tool_fixtures})
