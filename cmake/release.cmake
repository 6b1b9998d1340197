# What every shipped file carries: the project's version, product name and
# licence in a version resource; and what it leaves out, so that builds in
# any folder at any time give the same bytes: link time stamps, symbols.
set(QVR_PRODUCT_NAME "Quivarro")
set(QVR_AUTHORS "The Quivarro Authors")
set(QVR_COPYRIGHT "Copyright (c) 2026 ${QVR_AUTHORS}. MIT License.")
set(QVR_ARCHIVE_NAME QVR_Hem-${PROJECT_VERSION}-win32.zip)
set(QVR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/release/qvr_version.h.in ${QVR_GENERATED_DIR}/qvr_version.h
    @ONLY)

# qvr_shipped_binary(TARGET FILE_NAME FILE_TYPE DESCRIPTION): FILE_TYPE is
# VFT_APP or VFT_DLL.
function(qvr_shipped_binary target fileName fileType description)
    set(QVR_INTERNAL_NAME ${target})
    set(QVR_ORIGINAL_FILENAME ${fileName})
    set(QVR_FILE_TYPE ${fileType})
    set(QVR_FILE_DESCRIPTION ${description})
    set(script ${QVR_GENERATED_DIR}/${target}_version.rc)
    set(object ${QVR_GENERATED_DIR}/${target}_version.o)
    configure_file(${CMAKE_SOURCE_DIR}/release/version.rc.in ${script} @ONLY)
    add_custom_command(OUTPUT ${object}
        COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${script} -o ${object}
        DEPENDS ${script} VERBATIM)
    target_sources(${target} PRIVATE ${object})
    target_link_options(${target} PRIVATE -s -Wl,--no-insert-timestamp)
endfunction()
