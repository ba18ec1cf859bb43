# The cross kit installed with the development files: spritefw-sysroot (a sysroot of Debian
# packages for armel, armhf or arm64), the toolchain files that build against one,
# spritefw-lean-mixer (the bundles' SDL_mixer) and spritefw-try-bundle (a game's bundle run as
# on a handheld, under qemu) with the device roots' maker and the apt plumbing they read. All of
# it is the same on every architecture, so ARM and host -dev packages can share a sysroot.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/pkg/spritefw-sysroot ${PROJECT_SOURCE_DIR}/tools/pkg/spritefw-try-bundle
                 ${PROJECT_SOURCE_DIR}/tools/pkg/spritefw-lean-mixer
        DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)
# lib/spritefw, not the multiarch folder: the same path and file on every architecture.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/pkg/make-device-root DESTINATION lib/spritefw COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/tools/apt/host-apt-sources.sh ${PROJECT_SOURCE_DIR}/tools/apt/port-apt.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/spritefw COMPONENT dev)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake ${CMAKE_CURRENT_LIST_DIR}/toolchain-floor.cmake
              ${CMAKE_CURRENT_LIST_DIR}/toolchain-armel.cmake
              ${CMAKE_CURRENT_LIST_DIR}/toolchain-armhf.cmake ${CMAKE_CURRENT_LIST_DIR}/toolchain-arm64.cmake
        DESTINATION ${CMAKE_INSTALL_DATADIR}/spritefw/cmake COMPONENT dev)
