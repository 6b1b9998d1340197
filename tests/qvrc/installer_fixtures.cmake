# Installers, self-extracting archives and programs of the cross compiler,
# made with the real tools at build time for the detection tests.
set(QVR_INSTALLER_FIXTURES ${CMAKE_BINARY_DIR}/fixtures/installers)
add_custom_command(
    OUTPUT ${QVR_INSTALLER_FIXTURES}/made
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/fixture_tools/make_installers.sh ${QVR_INSTALLER_FIXTURES}
    COMMAND ${CMAKE_COMMAND} -E touch ${QVR_INSTALLER_FIXTURES}/made
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fixture_tools/make_installers.sh
    COMMENT "Making installer fixtures"
    VERBATIM)
add_custom_target(installer_fixtures DEPENDS ${QVR_INSTALLER_FIXTURES}/made)
