# ELF and Mach-O programs, and PE programs of other languages, built by real
# toolchains at build time into ${CMAKE_BINARY_DIR}/fixtures/: Debian's GCC,
# Clang with LLD (ELF and Mach-O), Go and Rust. The tests read them under Wine and expect the versions
# these same tools report of themselves.
set(QVR_FIXTURES ${CMAKE_BINARY_DIR}/fixtures)
set(QVR_TOOL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qvrc/toolchain_sources)
file(MAKE_DIRECTORY ${QVR_FIXTURES})

# Debian's own tools, not whatever else is on the PATH.
foreach(tool gcc clang go gccgo rustc strip objcopy)
    string(TOUPPER ${tool} name)
    find_program(QVR_${name} ${tool} PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
endforeach()
find_program(QVR_LD64 NAMES ld64.lld-14 ld64.lld PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(QVR_LIPO NAMES llvm-lipo-14 llvm-lipo PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

execute_process(COMMAND ${QVR_GCC} -dumpfullversion
    OUTPUT_VARIABLE QVR_GCC_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${QVR_CLANG} -dumpversion
    OUTPUT_VARIABLE QVR_CLANG_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env GOENV=off GOCACHE=${CMAKE_BINARY_DIR}/go/cache
    ${QVR_GO} env GOVERSION OUTPUT_VARIABLE QVR_GO_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${QVR_RUSTC} --version
    OUTPUT_VARIABLE QVR_RUSTC_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^go" "" QVR_GO_VERSION "${QVR_GO_VERSION}")
string(REGEX REPLACE "^rustc ([^ ]+).*" "\\1" QVR_RUSTC_VERSION "${QVR_RUSTC_VERSION}")

set(QVR_TOOL_FIXTURES)
# qvr_tool_fixture(NAME SOURCE COMMAND...): NAME built from SOURCE (and any
# fixture the command names) by COMMAND, in which OUT stands for its path.
function(qvr_tool_fixture name source)
    set(out ${QVR_FIXTURES}/${name})
    string(REPLACE "OUT" "${out}" command "${ARGN}")
    add_custom_command(OUTPUT ${out} COMMAND ${command}
        DEPENDS ${QVR_TOOL_SOURCES}/${source} ${QVR_TOOL_FIXTURES} WORKING_DIRECTORY ${QVR_TOOL_SOURCES} VERBATIM)
    set(QVR_TOOL_FIXTURES ${QVR_TOOL_FIXTURES} ${out} PARENT_SCOPE)
endfunction()

set(hello ${QVR_TOOL_SOURCES}/hello.c)
qvr_tool_fixture(gcc-hardened hello.c ${QVR_GCC} -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong
    -fPIE -pie -Wl,-z,relro,-z,now ${hello} -o OUT)
qvr_tool_fixture(gcc-plain hello.c ${QVR_GCC} -O0 -fno-stack-protector -no-pie -z execstack
    -z norelro ${hello} -o OUT)
qvr_tool_fixture(gcc-default hello.c ${QVR_GCC} -O2 -fPIE -pie ${hello} -o OUT)
qvr_tool_fixture(gcc-static hello.c ${QVR_GCC} -O2 -static ${hello} -o OUT)
qvr_tool_fixture(gcc-static-pie hello.c ${QVR_GCC} -O2 -static-pie ${hello} -o OUT)
qvr_tool_fixture(gcc-stripped hello.c ${QVR_GCC} -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong
    -fPIE -pie ${hello} -s -o OUT)
qvr_tool_fixture(gcc-debuglink hello.c ${QVR_OBJCOPY} --only-keep-debug ${QVR_FIXTURES}/gcc-hardened
    OUT.debug COMMAND ${QVR_OBJCOPY} --strip-debug --add-gnu-debuglink=OUT.debug
    ${QVR_FIXTURES}/gcc-hardened OUT)
qvr_tool_fixture(gcc-shared greet.c ${QVR_GCC} -O2 -shared -fPIC -Wl,-soname,libgreet.so.1
    ${QVR_TOOL_SOURCES}/greet.c -o OUT)
qvr_tool_fixture(gcc-runnable-module runnable_module.c ${QVR_GCC} -O2 -shared -fPIC -Wl,-e,run_alone
    ${QVR_TOOL_SOURCES}/runnable_module.c -o OUT)
qvr_tool_fixture(gcc-module-alone bare.c ${QVR_GCC} -O2 -shared -fPIC -nostdlib
    ${QVR_TOOL_SOURCES}/bare.c -o OUT)
qvr_tool_fixture(gcc-object hello.c ${QVR_GCC} -O2 -c ${hello} -o OUT)
qvr_tool_fixture(clang-pie hello.c ${QVR_CLANG} -O2 -fPIE -pie ${hello} -o OUT)
foreach(target mips-linux-gnu powerpc64-linux-gnu i386-linux-gnu)
    qvr_tool_fixture(clang-${target} bare.c ${QVR_CLANG} -target ${target} -O1 -nostdlib -static
        -fuse-ld=lld -Wl,-e,_start ${QVR_TOOL_SOURCES}/bare.c -o OUT)
endforeach()
# Objects for machines that only have a name in the published list.
foreach(target avr msp430 hexagon m68k lanai ve)
    qvr_tool_fixture(clang-${target}.o bare.c ${QVR_CLANG} -target ${target} -O1 -c
        ${QVR_TOOL_SOURCES}/bare.c -o OUT)
endforeach()
# The C library as Debian ships it: it defines the stack guard's routine
# that every other program imports.
qvr_tool_fixture(debian-libc.so.6 hello.c ${CMAKE_COMMAND} -E copy
    /lib/x86_64-linux-gnu/libc.so.6 OUT)

set(go_env GOENV=off GOCACHE=${CMAKE_BINARY_DIR}/go/cache GOPATH=${CMAKE_BINARY_DIR}/go/path
    GOFLAGS=-mod=mod CGO_ENABLED=0)
foreach(system linux/amd64 windows/386 windows/amd64 darwin/arm64)
    string(REPLACE "/" ";" parts ${system})
    list(GET parts 0 os)
    list(GET parts 1 arch)
    set(name go-${os}-${arch})
    if(os STREQUAL windows)
        set(name ${name}.exe)
    endif()
    qvr_tool_fixture(${name} hello.go ${CMAKE_COMMAND} -E env ${go_env} GOOS=${os} GOARCH=${arch}
        ${QVR_GO} build -trimpath -buildvcs=false -ldflags=-s -o OUT .)
endforeach()

# gccgo's program, and the same stripped: its export data stays.
qvr_tool_fixture(gccgo-linux hello.go ${QVR_GCCGO} -O1 ${QVR_TOOL_SOURCES}/hello.go -o OUT)
qvr_tool_fixture(gccgo-stripped hello.go ${QVR_STRIP} ${QVR_FIXTURES}/gccgo-linux -o OUT)

# A Go PIE keeps its function table in a section of its own name.
qvr_tool_fixture(go-linux-pie hello.go ${CMAKE_COMMAND} -E env ${go_env} GOOS=linux GOARCH=amd64
    ${QVR_GO} build -buildmode=pie -trimpath -buildvcs=false -ldflags=-s -o OUT .)

qvr_tool_fixture(rust-linux hello.rs ${QVR_RUSTC} -C opt-level=1 ${QVR_TOOL_SOURCES}/hello.rs -o OUT
    COMMAND ${QVR_STRIP} OUT)
qvr_tool_fixture(rust-windows-amd64.exe hello.rs ${QVR_RUSTC} --target x86_64-pc-windows-gnu
    -C opt-level=1 -C strip=symbols ${QVR_TOOL_SOURCES}/hello.rs -o OUT)

# Mach-O: objects from Clang, linked by LLD's ld64 driver (which signs arm64
# programs ad hoc, as Apple's linker does), and a universal file of two.
set(empty ${QVR_TOOL_SOURCES}/empty.c)
qvr_tool_fixture(macho-arm64.o empty.c ${QVR_CLANG} -target arm64-apple-macos11 -c ${empty} -o OUT)
qvr_tool_fixture(macho-x86_64.o empty.c ${QVR_CLANG} -target x86_64-apple-macos10.13 -c ${empty} -o OUT)
qvr_tool_fixture(macho-ios.o empty.c ${QVR_CLANG} -target arm64-apple-ios14 -c ${empty} -o OUT)
qvr_tool_fixture(macho-libanswer.dylib answer.c ${QVR_CLANG} -target arm64-apple-macos11 -c
    ${QVR_TOOL_SOURCES}/answer.c -o OUT.o
    COMMAND ${QVR_LD64} -arch arm64 -platform_version macos 11.0 12.0 -dylib
    -install_name /usr/local/lib/libanswer.dylib OUT.o -o OUT)
qvr_tool_fixture(macho-arm64 empty.c ${QVR_LD64} -arch arm64 -platform_version macos 11.0 12.0
    -e _main ${QVR_FIXTURES}/macho-arm64.o ${QVR_FIXTURES}/macho-libanswer.dylib -o OUT)
qvr_tool_fixture(macho-x86_64 empty.c ${QVR_LD64} -arch x86_64 -platform_version macos 10.15 11.0
    -e _main ${QVR_FIXTURES}/macho-x86_64.o -o OUT)
# A weakly linked library, and a program holding a Rust source path.
qvr_tool_fixture(macho-weak empty.c ${QVR_LD64} -arch arm64 -platform_version macos 11.0 12.0
    -e _main ${QVR_FIXTURES}/macho-arm64.o -weak_library ${QVR_FIXTURES}/macho-libanswer.dylib -o OUT)
qvr_tool_fixture(macho-rust rust_paths.c ${QVR_CLANG} -target arm64-apple-macos11 -c
    ${QVR_TOOL_SOURCES}/rust_paths.c -o OUT.o COMMAND ${QVR_LD64} -arch arm64
    -platform_version macos 11.0 12.0 -e _main OUT.o -o OUT)
qvr_tool_fixture(macho-universal empty.c ${QVR_LIPO} -create ${QVR_FIXTURES}/macho-x86_64
    ${QVR_FIXTURES}/macho-arm64 -output OUT)

add_custom_target(toolchain_fixtures DEPENDS ${QVR_TOOL_FIXTURES})
