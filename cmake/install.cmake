# Installs the framework for other games: both libraries, the headers under include/spritefw/,
# the CMake package (find_package(spritefw), spritefw_add_bundle) and spritefw.pc; and packs
# them as Debian packages. The test program is not installed.
include(CMakePackageConfigHelpers)

set(SPRITEFW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/spritefw)
set(SPRITEFW_DEB_DEPENDS "libsdl1.2-dev, libsdl-image1.2-dev, libsdl-mixer1.2-dev")
string(REPLACE ";" " " SPRITEFW_SDL_MODULES_TEXT "${SPRITEFW_SDL_MODULES}")

# Two packages as Debian splits a library: the runtime component (libspritefw2: the shared
# library alone) and the dev component (libspritefw-dev: everything a game is built with).
install(TARGETS spritefw spritefw_shared EXPORT spritefwTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(FILES ${SPRITEFW_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/spritefw COMPONENT dev)

install(EXPORT spritefwTargets NAMESPACE spritefw:: DESTINATION ${SPRITEFW_CMAKE_DIR} COMPONENT dev)
# The text overlay's font, for games that have none of their own (and for their bundles).
set(SPRITEFW_FONT_DIR ${CMAKE_INSTALL_DATADIR}/spritefw)
install(FILES ${PROJECT_SOURCE_DIR}/data/ascii.bmp DESTINATION ${SPRITEFW_FONT_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/spritefwConfig.cmake.in
  ${PROJECT_BINARY_DIR}/spritefwConfig.cmake INSTALL_DESTINATION ${SPRITEFW_CMAKE_DIR}
  PATH_VARS SPRITEFW_FONT_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/spritefwConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/spritefwConfig.cmake ${PROJECT_BINARY_DIR}/spritefwConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/spritefwBundle.cmake
  DESTINATION ${SPRITEFW_CMAKE_DIR} COMPONENT dev)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/bundle/make-bundle.cmake ${CMAKE_CURRENT_LIST_DIR}/bundle/launch.sh.in
              ${CMAKE_CURRENT_LIST_DIR}/bundle/no-tiff.c ${CMAKE_CURRENT_LIST_DIR}/bundle/no-webp.c
  DESTINATION ${SPRITEFW_CMAKE_DIR}/bundle COMPONENT dev)

# The .pc file finds its prefix from where it lies, so the installed tree can be moved.
file(RELATIVE_PATH SPRITEFW_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" SPRITEFW_PC_TO_PREFIX "${SPRITEFW_PC_TO_PREFIX}")
# A static link names libdl itself (dlopen is only libc's own from glibc 2.34 on).
set(SPRITEFW_PC_LIBS_PRIVATE "")
foreach(lib IN LISTS CMAKE_DL_LIBS)
  string(APPEND SPRITEFW_PC_LIBS_PRIVATE " -l${lib}")
endforeach()
string(STRIP "${SPRITEFW_PC_LIBS_PRIVATE}" SPRITEFW_PC_LIBS_PRIVATE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/spritefw.pc.in ${PROJECT_BINARY_DIR}/spritefw.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/spritefw.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The example games with the data they read, so that an installed framework has a game to
# start from; and the API reference when it has been built (the docs target).
set(SPRITEFW_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/spritefw/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt ${PROJECT_SOURCE_DIR}/examples/pad_game.cpp
              ${PROJECT_SOURCE_DIR}/examples/minimal.cpp
        DESTINATION ${SPRITEFW_EXAMPLES_DIR} COMPONENT dev)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${SPRITEFW_EXAMPLES_DIR}/data COMPONENT dev)
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libspritefw-dev/html
        COMPONENT dev OPTIONAL)

include(${CMAKE_CURRENT_LIST_DIR}/cross-kit.cmake)
# The cross kit's commands have their manual pages, compressed as Debian installs them.
foreach(page spritefw-sysroot spritefw-try-bundle spritefw-lean-mixer)
  execute_process(COMMAND gzip -n -9 -c ${PROJECT_SOURCE_DIR}/docs/man/${page}.1
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/${page}.1.gz RESULT_VARIABLE SPRITEFW_GZIP_STATUS)
  if(NOT SPRITEFW_GZIP_STATUS EQUAL 0)
    message(FATAL_ERROR "gzip failed on the manual page ${page}.1: ${SPRITEFW_GZIP_STATUS}")
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT dev)
endforeach()

# Debian's copyright file (machine-readable format) from LICENSE, and the changelog, both
# byte-identical whatever the architecture, so the -dev packages of two ports can share a root.
set(SPRITEFW_DEB_MAINTAINER "the spritefw developers <spritefw@example.org>"
    CACHE STRING "Maintainer of the Debian packages")
# LICENSE is read whole: file(STRINGS) would split its lines at each ';' as a CMake list does,
# and the zlib licence's notice must reach the package unaltered.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE SPRITEFW_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT SPRITEFW_LICENSE MATCHES "^Copyright \\(C\\) ([^\n]*)\n")
  message(FATAL_ERROR "LICENSE does not start with a 'Copyright (C) ' line")
endif()
set(SPRITEFW_COPYRIGHT_LINE "${CMAKE_MATCH_1}")
# The copyright line and the blank lines after it are not part of the text (REGEX REPLACE
# would anchor "^" again after each match, so the text is cut with FIND and SUBSTRING).
string(FIND "${SPRITEFW_LICENSE}" "\n" SPRITEFW_AT)
math(EXPR SPRITEFW_AT "${SPRITEFW_AT} + 1")
string(SUBSTRING "${SPRITEFW_LICENSE}" ${SPRITEFW_AT} -1 SPRITEFW_LICENSE)
while(SPRITEFW_LICENSE MATCHES "^\n")
  string(SUBSTRING "${SPRITEFW_LICENSE}" 1 -1 SPRITEFW_LICENSE)
endwhile()
string(REGEX REPLACE "\n+$" "" SPRITEFW_LICENSE "${SPRITEFW_LICENSE}")
# The copyright format's continuation lines: each line indented by one space, a blank one as " .".
string(REPLACE "\n\n" "\n.\n" SPRITEFW_LICENSE "${SPRITEFW_LICENSE}")
string(REPLACE "\n" "\n " SPRITEFW_LICENSE "${SPRITEFW_LICENSE}")
set(SPRITEFW_COPYRIGHT "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: spritefw

Files: *
Copyright: ${SPRITEFW_COPYRIGHT_LINE}
License: Zlib
 ${SPRITEFW_LICENSE}")
file(WRITE ${PROJECT_BINARY_DIR}/deb/copyright "${SPRITEFW_COPYRIGHT}\n")
set(SPRITEFW_MAINTAINER "${SPRITEFW_DEB_MAINTAINER}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/changelog.in ${PROJECT_BINARY_DIR}/deb/changelog @ONLY)
# -n: no name or time stamp in the gzip header, so every build gives the same bytes.
execute_process(COMMAND gzip -n -9 -c ${PROJECT_BINARY_DIR}/deb/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/deb/changelog.gz RESULT_VARIABLE SPRITEFW_GZIP_STATUS)
if(NOT SPRITEFW_GZIP_STATUS EQUAL 0)
  message(FATAL_ERROR "gzip failed on the changelog: ${SPRITEFW_GZIP_STATUS}")
endif()
foreach(pair runtime:libspritefw${PROJECT_VERSION_MAJOR} dev:libspritefw-dev)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_BINARY_DIR}/deb/copyright ${PROJECT_BINARY_DIR}/deb/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The package metadata tools/pkg/make-deb writes into each package's control file; it packs
# each component with dpkg-deb (CMake 3.25's CPack writes no Multi-Arch field and calls
# ldconfig from maintainer scripts where Debian now uses a trigger).
set(SPRITEFW_DEB_ABOUT " Sprites with a fixed-point rotate-and-scale renderer, a debug text overlay,
 pad input, sound by slot and a paced frame loop, for 320 x 240 16-bit games
 on SDL 1.2.")
file(WRITE ${PROJECT_BINARY_DIR}/deb/package.env "\
SPRITEFW_DEB_VERSION='${PROJECT_VERSION}'
SPRITEFW_DEB_MAINTAINER='${SPRITEFW_DEB_MAINTAINER}'
SPRITEFW_DEB_RUNTIME='libspritefw${PROJECT_VERSION_MAJOR}'
SPRITEFW_DEB_SONAME='libspritefw.so.${PROJECT_VERSION_MAJOR}'
SPRITEFW_DEB_LIBDIR='${CMAKE_INSTALL_LIBDIR}'
SPRITEFW_DEB_PREFIX='${CMAKE_INSTALL_PREFIX}'
SPRITEFW_DEB_DEV_DEPENDS='${SPRITEFW_DEB_DEPENDS}'
SPRITEFW_DEB_STRIP='${CMAKE_STRIP}'
SPRITEFW_DEB_RUNTIME_DESCRIPTION='2D sprite framework on SDL 1.2 for handhelds - shared library
${SPRITEFW_DEB_ABOUT}
 .
 This package holds the shared library.'
SPRITEFW_DEB_DEV_DESCRIPTION='2D sprite framework on SDL 1.2 for handhelds - development files
${SPRITEFW_DEB_ABOUT}
 .
 This package holds the headers, the static library, the CMake package
 (with spritefw_add_bundle for game bundles), spritefw.pc, the API reference
 and example games.'
")
