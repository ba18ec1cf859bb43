# The cross kit installed with the development files: spritefw-sysroot (a sysroot of Debian
# packages for armel, armhf or arm64), spritefw-lean-mixer (the bundles' SDL_mixer) and the
# toolchain files that build against one. All of it is the same on every architecture, so ARM
# and host -dev packages can share a sysroot.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/pkg/spritefw-sysroot ${PROJECT_SOURCE_DIR}/tools/pkg/spritefw-lean-mixer
        DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/tools/apt/host-apt-sources.sh ${PROJECT_SOURCE_DIR}/tools/apt/port-apt.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/spritefw COMPONENT dev)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake ${CMAKE_CURRENT_LIST_DIR}/toolchain-armel.cmake
              ${CMAKE_CURRENT_LIST_DIR}/toolchain-armhf.cmake ${CMAKE_CURRENT_LIST_DIR}/toolchain-arm64.cmake
        DESTINATION ${CMAKE_INSTALL_DATADIR}/spritefw/cmake COMPONENT dev)
