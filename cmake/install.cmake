# Installs the framework for other games: both libraries, the headers under include/spritefw/,
# the CMake package (find_package(spritefw)) and spritefw.pc. The test program is not installed.
include(CMakePackageConfigHelpers)

set(SPRITEFW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/spritefw)
set(SPRITEFW_DEB_DEPENDS "libsdl1.2-dev, libsdl-image1.2-dev, libsdl-mixer1.2-dev")
string(REPLACE ";" " " SPRITEFW_SDL_MODULES_TEXT "${SPRITEFW_SDL_MODULES}")

install(TARGETS spritefw spritefw_shared EXPORT spritefwTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${SPRITEFW_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/spritefw)

install(EXPORT spritefwTargets NAMESPACE spritefw:: DESTINATION ${SPRITEFW_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/spritefwConfig.cmake.in
  ${PROJECT_BINARY_DIR}/spritefwConfig.cmake INSTALL_DESTINATION ${SPRITEFW_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/spritefwConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/spritefwConfig.cmake ${PROJECT_BINARY_DIR}/spritefwConfigVersion.cmake
  DESTINATION ${SPRITEFW_CMAKE_DIR})

# The .pc file finds its prefix from where it lies, so the installed tree can be moved.
file(RELATIVE_PATH SPRITEFW_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" SPRITEFW_PC_TO_PREFIX "${SPRITEFW_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/spritefw.pc.in ${PROJECT_BINARY_DIR}/spritefw.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/spritefw.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The example games with the data they read, so that an installed framework has a game to
# start from; and the API reference when it has been built (the docs target).
set(SPRITEFW_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/spritefw/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/pad_game.cpp
              ${PROJECT_SOURCE_DIR}/examples/minimal.cpp
        DESTINATION ${SPRITEFW_EXAMPLES_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${SPRITEFW_EXAMPLES_DIR}/data)
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libspritefw-dev/html
        OPTIONAL)

include(${CMAKE_CURRENT_LIST_DIR}/cross-kit.cmake)

# cpack -G DEB: libspritefw-dev, for the architecture built (amd64, or armel from the cross build).
# Configure with -DCMAKE_INSTALL_PREFIX=/usr so that the libraries go to Debian's multiarch folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libspritefw-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "spritefw")
set(CPACK_PACKAGE_CONTACT "spritefw developers <spritefw@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D sprite framework on SDL 1.2 for handhelds - development files")
set(CPACK_PACKAGE_DESCRIPTION "Sprites with a fixed-point rotate-and-scale renderer, a debug text overlay, \
pad input, sound by slot and a paced frame loop, for 320 x 240 16-bit games on SDL 1.2. Holds the \
headers, the static and shared libraries, the CMake package, spritefw.pc, the API reference and \
example games.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${SPRITEFW_DEB_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL "arm-linux-gnueabi")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armel)
endif()
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
