# A configure with the host's compiler builds the scanner alone, for this
# machine (Linux): qvrc from tools/qvrc with its POSIX layer, and the
# archive of it, QVR_qvrc-<version>-linux-<machine>.tar.gz. The module
# needs the cross-build: -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake.
message(STATUS "Native configure: the scanner for ${CMAKE_SYSTEM_NAME} only")
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_compile_options(-Wall -Wextra)
# A program that reads hostile files guards its stack and its copies.
add_compile_options(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
# No source or build folder in any object: builds anywhere give the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
include(cmake/release.cmake)
add_subdirectory(tools/qvrc)

string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" QVR_NATIVE_PLATFORM)
set(QVR_NATIVE_ARCHIVE QVR_qvrc-${PROJECT_VERSION}-${QVR_NATIVE_PLATFORM}.tar.gz)
install(PROGRAMS $<TARGET_FILE:qvrc> DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
add_custom_target(linux_archive
    COMMAND ${CMAKE_SOURCE_DIR}/release/make-linux-archive.sh ${CMAKE_BINARY_DIR}
        ${CMAKE_BINARY_DIR}/${QVR_NATIVE_ARCHIVE}
    VERBATIM)
add_dependencies(linux_archive qvrc)
