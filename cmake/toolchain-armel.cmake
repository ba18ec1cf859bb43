# Cross build for the handheld's nearest Debian port: armel (ARMv5TE, soft-float).
# Libraries come from a sysroot of Debian armel packages (tools/pkg/make-sysroot-armel);
# target binaries, the unit tests included, run under qemu's user-mode emulator.
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake
#         [-DARMEL_SYSROOT=<dir>]      (default: build-armel-sysroot/ in the source tree)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ARMEL_TRIPLET arm-linux-gnueabi)

if(NOT ARMEL_SYSROOT)
  get_filename_component(ARMEL_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-armel-sysroot" ABSOLUTE)
endif()
set(ARMEL_SYSROOT "${ARMEL_SYSROOT}" CACHE PATH "Sysroot of Debian armel packages")
# try_compile projects read the toolchain file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARMEL_SYSROOT)
if(NOT EXISTS "${ARMEL_SYSROOT}/usr/include/SDL/SDL.h")
  message(FATAL_ERROR "No armel sysroot at ${ARMEL_SYSROOT}; make it with tools/pkg/make-sysroot-armel")
endif()

set(CMAKE_C_COMPILER ${ARMEL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ARMEL_TRIPLET}-g++)
set(CMAKE_SYSROOT "${ARMEL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${ARMEL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${ARMEL_TRIPLET})

# The libraries' own dependencies (pulse, fluidsynth, X11...) are found through these.
set(ARMEL_LIB_DIRS "${ARMEL_SYSROOT}/lib/${ARMEL_TRIPLET}" "${ARMEL_SYSROOT}/usr/lib/${ARMEL_TRIPLET}"
    "${ARMEL_SYSROOT}/usr/lib/${ARMEL_TRIPLET}/pulseaudio")
set(ARMEL_LINK_FLAGS "")
foreach(dir ${ARMEL_LIB_DIRS})
  string(APPEND ARMEL_LINK_FLAGS " -Wl,-rpath-link,${dir}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ARMEL_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ARMEL_LINK_FLAGS}")

set(ENV{PKG_CONFIG_LIBDIR}
    "${ARMEL_SYSROOT}/usr/lib/${ARMEL_TRIPLET}/pkgconfig:${ARMEL_SYSROOT}/usr/lib/pkgconfig:${ARMEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ARMEL_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")

# -cpu arm926: an ARMv5TE core like the handheld's; -L: the target's loader and libraries.
find_program(ARMEL_QEMU qemu-arm-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ARMEL_QEMU};-cpu;arm926;-L;${ARMEL_SYSROOT}")
