# spritefw_add_bundle(<target> DATA <dir> [NAME <name>] [VERSION <version>] [PAD <map>]): a target
# <name>_bundle that makes <name>-<arch>.zip, the folder a handheld's launcher runs: launch.sh,
# the game, its data/ and lib/ with the shared libraries the device lacks (SDL 1.2 apart, in
# lib/sdl12/ and lib/fallback/). A cross build's glibc floor (SPRITEFW_GLIBC_FLOOR, from the
# toolchain) is checked on every file. Included by spritefwConfig.cmake; the framework's own tree
# includes it too. PAD names the pad map the bundle's launch.sh chooses (SPRITEFW_PAD) unless the
# player sets one.
# SPRITEFW_LEAN_MIXER (ON for a cross build): the bundle's SDL_mixer is the one spritefw-lean-mixer builds from
# Debian's sources for what the framework plays; OFF bundles Debian's own with all it links.
# SPRITEFW_LEAN_SDL (ON for a cross build; with the lean mixer only): lib/sdl12/ holds the SDL 1.2
# the same tool builds for a handheld (framebuffer, ALSA, joysticks), which needs libasound alone;
# OFF carries Debian's, with X11, PulseAudio and the rest it links.
# SPRITEFW_LEAN_IMAGE (ON for a cross build): lib/ holds small stand-ins for the libtiff and
# libwebp SDL_image links, which refuse TIFF and WebP pictures (PNG, JPEG, BMP and the rest
# load as before); OFF bundles Debian's, with the compressors libtiff links.
set(SPRITEFW_BUNDLE_MODULE_DIR ${CMAKE_CURRENT_LIST_DIR})
# On by default for a handheld's (cross) build; a desktop bundle keeps the system's unless asked.
set(spritefw_lean_default OFF)
if(CMAKE_CROSSCOMPILING)
  set(spritefw_lean_default ON)
endif()
option(SPRITEFW_LEAN_MIXER "Bundle an SDL_mixer built for WAV, Ogg and MOD alone (OFF: Debian's)" ${spritefw_lean_default})
option(SPRITEFW_LEAN_SDL "With SPRITEFW_LEAN_MIXER, carry an SDL 1.2 built for a handheld alone (OFF: Debian's)" ${spritefw_lean_default})
option(SPRITEFW_LEAN_IMAGE "Bundle stand-ins for SDL_image's TIFF and WebP libraries, which refuse those pictures (OFF: Debian's)" ${spritefw_lean_default})
if(SPRITEFW_LEAN_MIXER)
  # Beside the module in the source tree; in bin/ of the prefix it was installed into.
  find_program(SPRITEFW_LEAN_MIXER_TOOL spritefw-lean-mixer NO_DEFAULT_PATH
    PATHS "${CMAKE_CURRENT_LIST_DIR}/../tools/pkg" "${CMAKE_CURRENT_LIST_DIR}/../../../bin"
          "${CMAKE_CURRENT_LIST_DIR}/../../../../bin")
  find_program(SPRITEFW_LEAN_MIXER_TOOL spritefw-lean-mixer)
endif()
# The font a bundle gets when its DATA has no ascii.bmp: the installed package names its own
# copy before including this file; in the framework's tree it is the one in data/.
if(NOT SPRITEFW_FONT)
  set(SPRITEFW_FONT ${CMAKE_CURRENT_LIST_DIR}/../data/ascii.bmp)
endif()

function(spritefw_add_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DATA;NAME;VERSION;PAD" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "spritefw_add_bundle(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "spritefw_add_bundle: no target ${target}")
  endif()
  if(NOT arg_DATA)
    message(FATAL_ERROR "spritefw_add_bundle(${target}): DATA <dir> is needed")
  endif()
  get_filename_component(data "${arg_DATA}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${data}")
    message(FATAL_ERROR "spritefw_add_bundle(${target}): the DATA folder ${data} does not exist")
  endif()
  set(name ${target})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  # The name lands in a shell script: plain map names and paths only.
  if(NOT arg_PAD MATCHES "^[A-Za-z0-9._/-]*$")
    message(FATAL_ERROR "spritefw_add_bundle(${target}): PAD '${arg_PAD}' is not a map name")
  endif()
  set(version "${PROJECT_VERSION}")
  if(arg_VERSION)
    set(version ${arg_VERSION})
  endif()
  if(version STREQUAL "")
    set(version 0)
  endif()

  # Debian's name of the architecture, which is what a device's software is sorted by.
  set(arch ${CMAKE_SYSTEM_PROCESSOR})
  foreach(pair x86_64-linux-gnu:amd64 arm-linux-gnueabi:armel arm-linux-gnueabihf:armhf aarch64-linux-gnu:arm64)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 triplet)
    if(CMAKE_LIBRARY_ARCHITECTURE STREQUAL triplet)
      list(GET pair 1 arch)
    endif()
  endforeach()
  # The libraries are those of the system built for: the cross build's sysroot, else the host.
  set(sysroot "${CMAKE_SYSROOT}")
  if(sysroot STREQUAL "")
    set(sysroot /)
  endif()
  set(readelf "${CMAKE_READELF}")
  if(NOT readelf)
    find_program(SPRITEFW_READELF readelf)
    if(NOT SPRITEFW_READELF)
      message(FATAL_ERROR "spritefw_add_bundle: no readelf (Debian: binutils)")
    endif()
    set(readelf "${SPRITEFW_READELF}")
  endif()

  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${data}/*")
  # The text overlay reads ascii.bmp from data/: a game without its own gets the framework's.
  set(font "")
  if(NOT EXISTS "${data}/ascii.bmp")
    if(NOT EXISTS "${SPRITEFW_FONT}")
      message(FATAL_ERROR "spritefw_add_bundle(${target}): ${data} has no ascii.bmp and the framework's font ${SPRITEFW_FONT} is missing")
    endif()
    get_filename_component(font "${SPRITEFW_FONT}" ABSOLUTE)
    message(STATUS "spritefw_add_bundle(${target}): ${data} has no ascii.bmp; the bundle gets the framework's font ${font}")
  endif()
  set(zip "${CMAKE_CURRENT_BINARY_DIR}/${name}-${arch}.zip")
  add_custom_command(OUTPUT "${zip}"
    COMMAND "${CMAKE_COMMAND}" "-DBINARY=$<TARGET_FILE:${target}>" "-DDATA=${data}" "-DNAME=${name}"
            "-DARCH=${arch}" "-DVERSION=${version}" "-DPAD=${arg_PAD}" "-DSYSROOT=${sysroot}"
            "-DTRIPLET=${CMAKE_LIBRARY_ARCHITECTURE}" "-DREADELF=${readelf}" "-DSTRIP=${CMAKE_STRIP}"
            "-DFONT=${font}" "-DOUTPUT=${zip}" "-DGLIBC_FLOOR=${SPRITEFW_GLIBC_FLOOR}"
            "-DLEAN_MIXER=$<BOOL:${SPRITEFW_LEAN_MIXER}>" "-DLEAN_SDL=$<BOOL:${SPRITEFW_LEAN_SDL}>"
            "-DLEAN_IMAGE=$<BOOL:${SPRITEFW_LEAN_IMAGE}>"
            "-DLEAN_MIXER_TOOL=${SPRITEFW_LEAN_MIXER_TOOL}"
            "-DCC=${CMAKE_C_COMPILER}" "-DCC_TARGET=${CMAKE_C_COMPILER_TARGET}"
            -P "${SPRITEFW_BUNDLE_MODULE_DIR}/bundle/make-bundle.cmake"
    DEPENDS ${target} ${data_files} ${font} "${SPRITEFW_BUNDLE_MODULE_DIR}/bundle/make-bundle.cmake"
            "${SPRITEFW_BUNDLE_MODULE_DIR}/bundle/no-tiff.c" "${SPRITEFW_BUNDLE_MODULE_DIR}/bundle/no-webp.c"
            "${SPRITEFW_BUNDLE_MODULE_DIR}/bundle/launch.sh.in"
    COMMENT "Bundle ${name}-${arch}.zip"
    VERBATIM)
  add_custom_target(${name}_bundle DEPENDS "${zip}")
endfunction()
