# The part of the ARM toolchain files (toolchain-armel/-armhf/-arm64.cmake) they share: the
# cross compiler, a sysroot of Debian packages made by spritefw-sysroot, pkg-config inside it,
# and qemu's user-mode emulator (when installed) to run the target's binaries.
# Set by the including file: SPRITEFW_CROSS_ARCH, _TRIPLET, _PROCESSOR, _QEMU, _QEMU_CPU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SPRITEFW_CROSS_PROCESSOR})
# Debian's name of the architecture, for packaging.
set(SPRITEFW_DEBIAN_ARCH ${SPRITEFW_CROSS_ARCH})

# The sysroot: -DSPRITEFW_SYSROOT=DIR, else the environment's SPRITEFW_SYSROOT, else (in the
# source tree only) build-ARCH-sysroot/ beside the sources, where test-arm.sh makes it.
if(NOT SPRITEFW_SYSROOT AND DEFINED ENV{SPRITEFW_SYSROOT})
  set(SPRITEFW_SYSROOT "$ENV{SPRITEFW_SYSROOT}")
endif()
if(NOT SPRITEFW_SYSROOT AND SPRITEFW_CROSS_ARCH STREQUAL "armel" AND ARMEL_SYSROOT)
  set(SPRITEFW_SYSROOT "${ARMEL_SYSROOT}")
endif()
if(NOT SPRITEFW_SYSROOT AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/../tools/pkg/spritefw-sysroot")
  get_filename_component(SPRITEFW_SYSROOT
    "${CMAKE_CURRENT_LIST_DIR}/../build-${SPRITEFW_CROSS_ARCH}-sysroot" ABSOLUTE)
endif()
set(SPRITEFW_SYSROOT "${SPRITEFW_SYSROOT}" CACHE PATH "Sysroot of Debian ${SPRITEFW_CROSS_ARCH} packages")
# try_compile projects read the toolchain file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPRITEFW_SYSROOT)
if(NOT SPRITEFW_SYSROOT OR NOT EXISTS "${SPRITEFW_SYSROOT}/usr/include/SDL/SDL.h")
  message(FATAL_ERROR "No ${SPRITEFW_CROSS_ARCH} sysroot at '${SPRITEFW_SYSROOT}': make one with "
    "'spritefw-sysroot ${SPRITEFW_CROSS_ARCH} DIR' and pass -DSPRITEFW_SYSROOT=DIR")
endif()

# What spritefw-sysroot wrote about the sysroot: its release, C library and compiler.
set(SPRITEFW_SYSROOT_SUITE "")
set(SPRITEFW_SYSROOT_GLIBC "")
set(SPRITEFW_SYSROOT_COMPILER "")
if(EXISTS "${SPRITEFW_SYSROOT}/.spritefw-sysroot")
  file(STRINGS "${SPRITEFW_SYSROOT}/.spritefw-sysroot" marks)
  foreach(mark IN LISTS marks)
    if(mark MATCHES "^(suite|glibc|compiler) (.*)$")
      string(TOUPPER "${CMAKE_MATCH_1}" key)
      set(SPRITEFW_SYSROOT_${key} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

# A sysroot of an older release than the cross compiler's (the glibc floor's) is built with
# clang, which takes the sysroot's own GCC installation: its C++ library, crt files and libgcc.
if(SPRITEFW_SYSROOT_COMPILER MATCHES "^clang")
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET ${SPRITEFW_CROSS_TRIPLET})
  set(CMAKE_CXX_COMPILER_TARGET ${SPRITEFW_CROSS_TRIPLET})
  # The port's defaults as its GCC has them (Thumb-2 on armhf; the rest is clang's default too).
  if(SPRITEFW_CROSS_ARCH STREQUAL "armhf")
    set(CMAKE_C_FLAGS_INIT "-mthumb")
    set(CMAKE_CXX_FLAGS_INIT "-mthumb")
  endif()
  # The port's binutils link (clang finds TRIPLET-ld), read and strip: their linker's PLT entries
  # are what objdump names, and the pixel-loop check reads calls by those names.
  set(SPRITEFW_CROSS_LINKER "")
  foreach(tool READELF OBJDUMP STRIP OBJCOPY)
    string(TOLOWER ${tool} name)
    find_program(SPRITEFW_CROSS_${tool} ${SPRITEFW_CROSS_TRIPLET}-${name})
    set(CMAKE_${tool} "${SPRITEFW_CROSS_${tool}}" CACHE FILEPATH "")
  endforeach()
else()
  set(CMAKE_C_COMPILER ${SPRITEFW_CROSS_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${SPRITEFW_CROSS_TRIPLET}-g++)
  set(SPRITEFW_CROSS_LINKER "")
endif()
set(CMAKE_SYSROOT "${SPRITEFW_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${SPRITEFW_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${SPRITEFW_CROSS_TRIPLET})

# The libraries' own dependencies (pulse, fluidsynth, X11...) are found through these.
set(SPRITEFW_CROSS_LINK_FLAGS "${SPRITEFW_CROSS_LINKER}")
foreach(dir "lib/${SPRITEFW_CROSS_TRIPLET}" "usr/lib/${SPRITEFW_CROSS_TRIPLET}"
            "usr/lib/${SPRITEFW_CROSS_TRIPLET}/pulseaudio")
  string(APPEND SPRITEFW_CROSS_LINK_FLAGS " -Wl,-rpath-link,${SPRITEFW_SYSROOT}/${dir}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${SPRITEFW_CROSS_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${SPRITEFW_CROSS_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${SPRITEFW_CROSS_LINK_FLAGS}")

include(${CMAKE_CURRENT_LIST_DIR}/toolchain-floor.cmake)

set(ENV{PKG_CONFIG_LIBDIR} "${SPRITEFW_SYSROOT}/usr/lib/${SPRITEFW_CROSS_TRIPLET}/pkgconfig:${SPRITEFW_SYSROOT}/usr/lib/pkgconfig:${SPRITEFW_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SPRITEFW_SYSROOT}")
set(ENV{PKG_CONFIG_PATH} "")

# -cpu: a core like the devices'; -L: the target's loader and libraries. Without qemu the
# build works, only the target's binaries cannot run on the host.
find_program(SPRITEFW_CROSS_QEMU_PROGRAM ${SPRITEFW_CROSS_QEMU})
if(SPRITEFW_CROSS_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      "${SPRITEFW_CROSS_QEMU_PROGRAM};-cpu;${SPRITEFW_CROSS_QEMU_CPU};-L;${SPRITEFW_SYSROOT}")
endif()
