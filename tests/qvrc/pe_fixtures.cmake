# Real toolchains' PE output for the scanner's tests, made at build time
# into ${CMAKE_BINARY_DIR}/fixtures: MinGW-w64 GCC for i686 and x86-64,
# Clang with lld for x86-64 and lld-link for i686, gnu-efi for EFI,
# windres for a version resource and a manifest,
# Mono's C# compiler for .NET assemblies, osslsigncode for a signature.
set(QVR_PE_FIXTURES ${CMAKE_BINARY_DIR}/fixtures)
set(QVR_PE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qvrc/pe_fixtures)
file(MAKE_DIRECTORY ${QVR_PE_FIXTURES})

find_program(QVR_GCC32 i686-w64-mingw32-gcc REQUIRED)
find_program(QVR_GCC64 x86_64-w64-mingw32-gcc REQUIRED)
find_program(QVR_WINDRES32 i686-w64-mingw32-windres REQUIRED)
find_program(QVR_CLANG clang REQUIRED)
find_program(QVR_MCS mcs REQUIRED)
find_program(QVR_OSSLSIGNCODE osslsigncode REQUIRED)
execute_process(COMMAND ${QVR_GCC64} -print-libgcc-file-name
    OUTPUT_VARIABLE QVR_LIBGCC64 OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(QVR_LIBGCC64_DIR ${QVR_LIBGCC64} DIRECTORY)

set(QVR_PE_FIXTURE_FILES)
# qvr_pe_fixture(NAME SOURCES file... [BUILT fixture...] COMMAND ...): NAME
# made in the fixture folder from sources and from fixtures made before it.
function(qvr_pe_fixture name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;BUILT;COMMAND")
    list(TRANSFORM arg_SOURCES PREPEND ${QVR_PE_SOURCES}/)
    list(TRANSFORM arg_BUILT PREPEND ${QVR_PE_FIXTURES}/)
    add_custom_command(OUTPUT ${QVR_PE_FIXTURES}/${name}
        COMMAND ${arg_COMMAND}
        DEPENDS ${arg_SOURCES} ${arg_BUILT}
        WORKING_DIRECTORY ${QVR_PE_FIXTURES} VERBATIM)
    set(QVR_PE_FIXTURE_FILES ${QVR_PE_FIXTURE_FILES} ${QVR_PE_FIXTURES}/${name} PARENT_SCOPE)
endfunction()

set(hello ${QVR_PE_SOURCES}/hello.c)
qvr_pe_fixture(mingw32.exe SOURCES hello.c
    COMMAND ${QVR_GCC32} -O2 -s ${hello} -o mingw32.exe)
qvr_pe_fixture(tool.res.o SOURCES tool.rc tool.manifest
    COMMAND ${QVR_WINDRES32} -I ${QVR_PE_SOURCES} ${QVR_PE_SOURCES}/tool.rc -o tool.res.o)
qvr_pe_fixture(tool32.exe SOURCES hello.c tool.rc tool.manifest BUILT tool.res.o
    COMMAND ${QVR_GCC32} -O2 -s -Wl,--build-id ${hello} tool.res.o -o tool32.exe)
# A version resource whose strings are long, padded with spaces as some
# tools write them, and a file version with a build-lab suffix.
qvr_pe_fixture(long.res.o SOURCES long.rc
    COMMAND ${QVR_WINDRES32} ${QVR_PE_SOURCES}/long.rc -o long.res.o)
qvr_pe_fixture(long32.exe SOURCES hello.c long.rc BUILT long.res.o
    COMMAND ${QVR_GCC32} -O2 -s ${hello} long.res.o -o long32.exe)
# The same manifest in UTF-16 with its byte order mark, as some tools write it.
qvr_pe_fixture(utf16.res.o SOURCES utf16.rc tool.manifest
    COMMAND sh -c "printf '\\377\\376' > utf16.manifest && iconv -f UTF-8 -t UTF-16LE \
        ${QVR_PE_SOURCES}/tool.manifest >> utf16.manifest && ${QVR_WINDRES32} \
        ${QVR_PE_SOURCES}/utf16.rc -o utf16.res.o")
qvr_pe_fixture(utf16m32.exe SOURCES hello.c utf16.rc BUILT utf16.res.o
    COMMAND ${QVR_GCC32} -O2 -s ${hello} utf16.res.o -o utf16m32.exe)
# Delphi's resources, by windres, in a MinGW program.
qvr_pe_fixture(delphi.res.o SOURCES delphi.rc
    COMMAND ${QVR_WINDRES32} ${QVR_PE_SOURCES}/delphi.rc -o delphi.res.o)
qvr_pe_fixture(delphires32.exe SOURCES hello.c delphi.rc BUILT delphi.res.o
    COMMAND ${QVR_GCC32} -O2 -s ${hello} delphi.res.o -o delphires32.exe)
qvr_pe_fixture(mingw64-debug.exe SOURCES hello.c
    COMMAND ${QVR_GCC64} -O2 -g ${hello} -o mingw64-debug.exe)
qvr_pe_fixture(mingw64.dll SOURCES hello.c
    COMMAND ${QVR_GCC64} -O2 -s -shared -DLIBRARY ${hello} -o mingw64.dll)
qvr_pe_fixture(clang64.exe SOURCES hello.c
    COMMAND ${QVR_CLANG} --target=x86_64-w64-windows-gnu -fuse-ld=lld -O2 -g -gcodeview
        -L${QVR_LIBGCC64_DIR} -Wl,--pdb=clang64.pdb ${hello} -o clang64.exe)
# Microsoft-style: Clang and lld-link with MinGW-w64's import libraries
# (no Rich header; lld-link's debug record).
set(QVR_MINGW32_LIB /usr/i686-w64-mingw32/lib)
qvr_pe_fixture(lldlink32.exe SOURCES hello.c
    COMMAND ${QVR_CLANG} --target=i686-pc-windows-msvc -fuse-ld=lld -O2 -g
        -isystem /usr/share/mingw-w64/include -nostdlib -Wl,-entry:main -Wl,-subsystem:console
        -Wl,-safeseh:no -Wl,-debug -Wl,-pdb:lldlink32.pdb ${hello}
        ${QVR_MINGW32_LIB}/libkernel32.a ${QVR_MINGW32_LIB}/libmsvcrt.a -o lldlink32.exe)
# An EFI application of gnu-efi.
qvr_pe_fixture(efi-hello.efi SOURCES efi.c efi.sh
    COMMAND ${QVR_PE_SOURCES}/efi.sh efi-hello.efi)
qvr_pe_fixture(net.exe SOURCES Tool.cs
    COMMAND ${QVR_MCS} -nologo -platform:anycpu32bitpreferred -out:net.exe
        ${QVR_PE_SOURCES}/Tool.cs)
qvr_pe_fixture(netany.dll SOURCES Tool.cs
    COMMAND ${QVR_MCS} -nologo -target:library -out:netany.dll ${QVR_PE_SOURCES}/Tool.cs)
qvr_pe_fixture(net32.dll SOURCES Tool.cs
    COMMAND ${QVR_MCS} -nologo -platform:x86 -target:library -out:net32.dll
        ${QVR_PE_SOURCES}/Tool.cs)
qvr_pe_fixture(signed32.exe SOURCES sign.sh verify.sh BUILT mingw32.exe
    COMMAND ${QVR_PE_SOURCES}/sign.sh mingw32.exe signed32.exe)
qvr_pe_fixture(nested32.exe SOURCES sign.sh verify.sh BUILT mingw32.exe
    COMMAND ${QVR_PE_SOURCES}/sign.sh mingw32.exe nested32.exe nest)
# The same program with one byte of its code changed after signing.
qvr_pe_fixture(altered32.exe SOURCES alter.sh verify.sh BUILT signed32.exe
    COMMAND ${QVR_PE_SOURCES}/alter.sh signed32.exe altered32.exe 1280)
# A signed program large enough to be read on several threads (its overlay
# is covered by the digest), and the same changed in its tenth MiB.
qvr_pe_fixture(padded32.exe SOURCES pad.sh BUILT mingw32.exe
    COMMAND ${QVR_PE_SOURCES}/pad.sh mingw32.exe padded32.exe 10485760)
qvr_pe_fixture(signedlarge32.exe SOURCES sign.sh verify.sh BUILT padded32.exe
    COMMAND ${QVR_PE_SOURCES}/sign.sh padded32.exe signedlarge32.exe)
qvr_pe_fixture(alteredlarge32.exe SOURCES alter.sh verify.sh BUILT signedlarge32.exe
    COMMAND ${QVR_PE_SOURCES}/alter.sh signedlarge32.exe alteredlarge32.exe 9500000)

# Real Visual Studio and Visual C++ 6.0 programs, checked in with its licence (msvc/README.md).
configure_file(${QVR_PE_SOURCES}/msvc/notifu.exe ${QVR_PE_FIXTURES}/notifu.exe COPYONLY)
configure_file(${QVR_PE_SOURCES}/msvc/wininst-6.0.exe ${QVR_PE_FIXTURES}/wininst-6.0.exe COPYONLY)

add_custom_target(pe_fixtures DEPENDS ${QVR_PE_FIXTURE_FILES})
