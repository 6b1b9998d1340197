# Files of the formats the scanner names, made by the real tools at build
# time into ${CMAKE_BINARY_DIR}/fixtures (the format test reads them there).
set(QVR_FIXTURES ${CMAKE_BINARY_DIR}/fixtures)
file(GLOB QVR_FIXTURE_TEXTS ${CMAKE_CURRENT_LIST_DIR}/text/*)
add_custom_command(
    OUTPUT ${QVR_FIXTURES}/made
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_format_fixtures.sh ${QVR_FIXTURES}
    COMMAND ${CMAKE_COMMAND} -E touch ${QVR_FIXTURES}/made
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_format_fixtures.sh ${QVR_FIXTURE_TEXTS}
    COMMENT "Making the format fixtures with real tools"
    VERBATIM)
add_custom_target(format_fixtures ALL DEPENDS ${QVR_FIXTURES}/made)
