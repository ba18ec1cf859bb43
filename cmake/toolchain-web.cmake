# Build for a browser with emcc (WebAssembly), on the kit of tools/pkg/spritefw-web-kit:
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=<this file> -DSPRITEFW_WEB_KIT=<kit folder>
# SPRITEFW_WEB_KIT is the folder the kit prints (its lib/, include/ and lib/pkgconfig/). emcc's
# own CMake platform is used; SDL, SDL_mixer and the picture loader come from the kit through
# pkg-config, as the desktop's do from Debian's -dev packages.
find_program(SPRITEFW_EMCC emcc)
if(NOT SPRITEFW_EMCC)
  message(FATAL_ERROR "No emcc: the web build needs Debian's emscripten")
endif()
get_filename_component(SPRITEFW_EMCC_REAL "${SPRITEFW_EMCC}" REALPATH)
get_filename_component(SPRITEFW_EMSCRIPTEN_ROOT "${SPRITEFW_EMCC_REAL}" DIRECTORY)
if(NOT EXISTS "${SPRITEFW_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emcc at ${SPRITEFW_EMCC_REAL} has no CMake platform file beside it")
endif()
# Debian's emcc runs on the system's node modules and keeps its cache in the kit's.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
include("${SPRITEFW_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

set(SPRITEFW_WEB_KIT "$ENV{SPRITEFW_WEB_KIT}" CACHE PATH "The folder spritefw-web-kit made")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPRITEFW_WEB_KIT)
if(NOT SPRITEFW_WEB_KIT OR NOT EXISTS "${SPRITEFW_WEB_KIT}/lib/pkgconfig/sdl.pc")
  message(FATAL_ERROR "SPRITEFW_WEB_KIT must name the folder tools/pkg/spritefw-web-kit prints")
endif()
if(NOT DEFINED ENV{EM_CACHE})
  get_filename_component(kit_cache "${SPRITEFW_WEB_KIT}" DIRECTORY)
  set(ENV{EM_CACHE} "${kit_cache}/em-cache")
  set(ENV{EM_FROZEN_CACHE} "")
endif()
# Libraries are looked for in emcc's sysroot only; the kit is one more such root.
list(APPEND CMAKE_FIND_ROOT_PATH "${SPRITEFW_WEB_KIT}")
# The kit's headers as -I, ahead of the SDL headers emcc keeps in its own system folders.
set(CMAKE_NO_SYSTEM_FROM_IMPORTED ON)
set(ENV{PKG_CONFIG_LIBDIR} "${SPRITEFW_WEB_KIT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The compiles and links of the build run emcc with the same settings.
set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE
  "${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH} EM_CACHE=$ENV{EM_CACHE} EM_FROZEN_CACHE=")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
  "${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH} EM_CACHE=$ENV{EM_CACHE} EM_FROZEN_CACHE=")
set(SPRITEFW_WEB ON)
