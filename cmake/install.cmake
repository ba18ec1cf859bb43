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
