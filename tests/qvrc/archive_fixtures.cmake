# Archives, compressed and compound files made by the real tools at build
# time, into ${CMAKE_BINARY_DIR}/fixtures/: the scanner's tests read them
# from there (beside bin/), and the fuzzer takes them as seeds.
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

set(qvr_archive_fixtures)
# One fixture: `command` is run by the shell in the input folder and writes
# the fixture to the path in $OUT.
function(qvr_archive_fixture name command)
    set(out ${QVR_FIXTURES}/${name})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${out}
        COMMAND ${CMAKE_COMMAND} -E env OUT=${out} sh -c "${command}"
        WORKING_DIRECTORY ${qvr_input}
        DEPENDS ${CMAKE_CURRENT_LIST_FILE}
        COMMENT "fixture ${name}" VERBATIM)
    set(qvr_archive_fixtures ${qvr_archive_fixtures} ${out} PARENT_SCOPE)
endfunction()

qvr_archive_fixture(real.zip "zip -q -X \"$OUT\" notes.txt data/table.csv")
qvr_archive_fixture(real-comment.zip
    "echo 'a comment after the end record' | zip -q -X -z \"$OUT\" notes.txt")
qvr_archive_fixture(real-zip64.zip "zip -q -X -fz \"$OUT\" notes.txt data/table.csv")
# With the extra fields zip writes by default, so that the walk steps over them.
qvr_archive_fixture(real.jar "zip -q \"$OUT\" notes.txt META-INF/MANIFEST.MF")
qvr_archive_fixture(real.docx "zip -q \"$OUT\" '[Content_Types].xml' word/document.xml")
qvr_archive_fixture(real.gz "gzip -9 -c notes.txt > \"$OUT\"")
qvr_archive_fixture(real-no-name.gz "gzip -n -c notes.txt > \"$OUT\"")
qvr_archive_fixture(real-1.bz2 "bzip2 -1 -c notes.txt > \"$OUT\"")
qvr_archive_fixture(real-9.bz2 "bzip2 -9 -c notes.txt > \"$OUT\"")
qvr_archive_fixture(real-crc32.xz "xz --check=crc32 -c notes.txt > \"$OUT\"")
qvr_archive_fixture(real-sha256.xz "xz --check=sha256 -c notes.txt > \"$OUT\"")
qvr_archive_fixture(real.7z "7z a -bd -bso0 -bsp0 \"$OUT\" notes.txt data/table.csv")
qvr_archive_fixture(real.cab "gcab -c \"$OUT\" notes.txt data/table.csv")
qvr_archive_fixture(real-compressed.cab "gcab -c -z \"$OUT\" notes.txt")
# Compound files: streams named as Office names them, and an installer
# package with its summary information.
qvr_archive_fixture(real.doc "gsf createole \"$OUT\" WordDocument notes.txt >/dev/null")
qvr_archive_fixture(real.xls "gsf createole \"$OUT\" notes.txt Workbook >/dev/null")
qvr_archive_fixture(real.msi
    "msibuild \"$OUT\" -s 'Fixture' 'Quivarro' ';1033' '{6C1D3F0A-6E0B-4C55-9E33-5A1C2D3E4F50}'")
add_custom_target(qvrc_archive_fixtures ALL DEPENDS ${qvr_archive_fixtures})
