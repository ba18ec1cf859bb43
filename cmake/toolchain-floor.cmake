# The glibc floor of a cross build (included by toolchain-common.cmake): the oldest C library a
# device may have and still run what is built, SPRITEFW_GLIBC_FLOOR. Game bundles refuse any file
# that needs more. A floor the sysroot cannot reach stops the configure step here, before
# anything is built: its start-up code (__libc_start_main's version in its libc) and the C++
# runtime that is bundled (libstdc++.so.6, libgcc_s.so.1) are needed by every game.
# Defaults: 2.30 on armhf and arm64 (the sysroot of the floor release, Debian 11, reaches it);
# on armel, which has no older release served, what its sysroot reaches.

find_program(SPRITEFW_CROSS_FLOOR_READELF NAMES ${SPRITEFW_CROSS_TRIPLET}-readelf readelf)

# The newest GLIBC_ version FILE needs (readelf -V), into OUT; empty when none or no file.
function(spritefw_floor_glibc_need file out)
  set(newest "")
  if(EXISTS "${file}" AND SPRITEFW_CROSS_FLOOR_READELF)
    execute_process(COMMAND "${SPRITEFW_CROSS_FLOOR_READELF}" -V --wide "${file}" OUTPUT_VARIABLE text ERROR_QUIET)
    string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" versions "${text}")
    foreach(v IN LISTS versions)
      string(REPLACE "Name: GLIBC_" "" v "${v}")
      if(newest STREQUAL "" OR v VERSION_GREATER newest)
        set(newest "${v}")
      endif()
    endforeach()
  endif()
  set(${out} "${newest}" PARENT_SCOPE)
endfunction()

# The first of NAME in the sysroot's library folders, into OUT.
function(spritefw_floor_find name out)
  set(${out} "" PARENT_SCOPE)
  foreach(dir "lib/${SPRITEFW_CROSS_TRIPLET}" "usr/lib/${SPRITEFW_CROSS_TRIPLET}" lib usr/lib)
    if(EXISTS "${SPRITEFW_SYSROOT}/${dir}/${name}")
      set(${out} "${SPRITEFW_SYSROOT}/${dir}/${name}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# What the sysroot makes every game need, and why: "GLIBC_x.y (reason)" items.
set(SPRITEFW_SYSROOT_FLOOR "")
set(floor_reasons "")
spritefw_floor_find(libc.so.6 floor_libc)
if(floor_libc AND SPRITEFW_CROSS_FLOOR_READELF)
  execute_process(COMMAND "${SPRITEFW_CROSS_FLOOR_READELF}" --dyn-syms --wide "${floor_libc}"
                  OUTPUT_VARIABLE floor_text ERROR_QUIET)
  if(floor_text MATCHES " __libc_start_main@@GLIBC_([0-9.]+)")
    set(SPRITEFW_SYSROOT_FLOOR "${CMAKE_MATCH_1}")
    list(APPEND floor_reasons "its start-up code needs __libc_start_main@GLIBC_${CMAKE_MATCH_1}")
  endif()
endif()
foreach(name libstdc++.so.6 libgcc_s.so.1)
  spritefw_floor_find(${name} floor_file)
  spritefw_floor_glibc_need("${floor_file}" floor_need)
  if(floor_need)
    list(APPEND floor_reasons "its ${name} (bundled with C++ games) needs GLIBC_${floor_need}")
    if(SPRITEFW_SYSROOT_FLOOR STREQUAL "" OR floor_need VERSION_GREATER SPRITEFW_SYSROOT_FLOOR)
      set(SPRITEFW_SYSROOT_FLOOR "${floor_need}")
    endif()
  endif()
endforeach()

if(SPRITEFW_CROSS_ARCH STREQUAL "armel")
  set(floor_default "${SPRITEFW_SYSROOT_FLOOR}")
else()
  set(floor_default 2.30)
endif()
set(SPRITEFW_GLIBC_FLOOR "${floor_default}" CACHE STRING
    "Oldest glibc the built games and their bundles may need (GLIBC_ version, e.g. 2.30)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPRITEFW_GLIBC_FLOOR)
if(NOT SPRITEFW_GLIBC_FLOOR MATCHES "^[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "SPRITEFW_GLIBC_FLOOR '${SPRITEFW_GLIBC_FLOOR}' is not a glibc version such as 2.30")
endif()
if(SPRITEFW_SYSROOT_FLOOR AND SPRITEFW_GLIBC_FLOOR VERSION_LESS SPRITEFW_SYSROOT_FLOOR)
  set(floor_has "")
  if(SPRITEFW_SYSROOT_GLIBC)
    set(floor_has " has glibc ${SPRITEFW_SYSROOT_GLIBC} (Debian ${SPRITEFW_SYSROOT_SUITE}) and")
  endif()
  list(JOIN floor_reasons ", " floor_reasons)
  message(FATAL_ERROR "The glibc floor ${SPRITEFW_GLIBC_FLOOR} (SPRITEFW_GLIBC_FLOOR) cannot be met: the sysroot "
    "${SPRITEFW_SYSROOT}${floor_has} reaches GLIBC_${SPRITEFW_SYSROOT_FLOOR} at best (${floor_reasons}). "
    "Give a floor of ${SPRITEFW_SYSROOT_FLOOR} or more, or a sysroot of an older release "
    "(spritefw-sysroot --suite SUITE).")
endif()
