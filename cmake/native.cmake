# A configure with the host's compiler builds the scanner alone, for this
# machine (Linux): qvrc from tools/qvrc with its POSIX layer, its README
# and manual page, and the archive of them,
# QVR_qvrc-<version>-linux-<machine>.tar.gz. The module
# needs the cross-build: -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake.
message(STATUS "Native configure: the scanner for ${CMAKE_SYSTEM_NAME} only")
# A program that reads hostile files guards its stack and its copies.
add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
add_subdirectory(tools/qvrc)

# The program's own README and manual page: the version stamped in, then
# the legend and the usage put in from the scanner's own tables.
set(QVR_DOCUMENTS ${CMAKE_BINARY_DIR}/documents)
foreach(document README qvrc.1)
    configure_file(release/linux/${document}.in ${QVR_DOCUMENTS}/${document}.in @ONLY)
    add_custom_command(OUTPUT ${QVR_DOCUMENTS}/${document}
        COMMAND qvrc_documents ${QVR_DOCUMENTS}/${document}.in ${QVR_DOCUMENTS}/${document}
        DEPENDS qvrc_documents ${QVR_DOCUMENTS}/${document}.in
        VERBATIM)
endforeach()
add_custom_target(linux_documents ALL DEPENDS ${QVR_DOCUMENTS}/README ${QVR_DOCUMENTS}/qvrc.1)

string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" QVR_NATIVE_PLATFORM)
set(QVR_NATIVE_ARCHIVE QVR_qvrc-${PROJECT_VERSION}-${QVR_NATIVE_PLATFORM}.tar.gz)
install(PROGRAMS $<TARGET_FILE:qvrc> DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${QVR_DOCUMENTS}/README ${QVR_DOCUMENTS}/qvrc.1
    ${CMAKE_SOURCE_DIR}/release/linux/Makefile DESTINATION .)
add_custom_target(linux_archive
    COMMAND ${CMAKE_SOURCE_DIR}/release/make-linux-archive.sh ${CMAKE_BINARY_DIR}
        ${CMAKE_BINARY_DIR}/${QVR_NATIVE_ARCHIVE}
    VERBATIM)
add_dependencies(linux_archive qvrc linux_documents)
