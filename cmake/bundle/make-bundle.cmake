# Makes a game bundle (cmake -P, run by spritefw_add_bundle's target): NAME/ with launch.sh,
# the binary, data/, lib/ (the closure of shared libraries the binary needs, resolved in
# SYSROOT, less what the device has) and bundle.json, zipped into OUTPUT.
# -D: BINARY DATA NAME ARCH VERSION SYSROOT TRIPLET READELF STRIP OUTPUT
#     LEAN_MIXER (bool), LEAN_MIXER_TOOL, CC, CC_TARGET: the SDL_mixer of spritefw-lean-mixer
#     is bundled in place of the sysroot's (which the game was linked with: the same interface).
# ZIP_LISTS and COMMAND_ERROR_IS_FATAL: CMake 3.19 (Debian 12 has 3.25).
cmake_minimum_required(VERSION 3.19)

# The device's own: the C library's parts, the dynamic loader and SDL 1.2 (its video and
# input drivers are the device's).
set(DEVICE_LIBRARY_REGEX "^(libc\\.so\\.|libm\\.so\\.|libdl\\.so\\.|libpthread\\.so\\.|librt\\.so\\.|ld-linux[^/]*\\.so\\.|ld64\\.so\\.|libSDL-1\\.2\\.so\\.)")

function(elf_dynamic file out_needed out_runpath)
  execute_process(COMMAND "${READELF}" -d "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "make-bundle: cannot read ${file}: ${err}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" lines "${text}")
  set(needed "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" soname "${line}")
    list(APPEND needed "${soname}")
  endforeach()
  set(runpath "")
  string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" lines "${text}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" dirs "${line}")
    get_filename_component(origin "${file}" DIRECTORY)
    string(REPLACE "$ORIGIN" "${origin}" dirs "${dirs}")
    string(REPLACE "\${ORIGIN}" "${origin}" dirs "${dirs}")
    string(REPLACE ":" ";" dirs "${dirs}")
    list(APPEND runpath ${dirs})
  endforeach()
  set(${out_needed} "${needed}" PARENT_SCOPE)
  set(${out_runpath} "${runpath}" PARENT_SCOPE)
endfunction()

function(elf_machine file out)
  execute_process(COMMAND "${READELF}" -h "${file}" OUTPUT_VARIABLE text)
  string(REGEX MATCH "Class:[^\n]*\n" class "${text}")
  string(REGEX MATCH "Machine:[^\n]*\n" machine "${text}")
  string(REGEX MATCH "Flags:[^\n]*\n" flags "${text}")
  # The float ABI (soft or hard) is in the flags of 32-bit ARM.
  string(REGEX MATCH "(soft|hard)-float" float "${flags}")
  set(${out} "${class}${machine}${float}" PARENT_SCOPE)
endfunction()

# The system's library folders: the multiarch ones, the old ones, and ld.so.conf.d's.
set(system_dirs "${SYSROOT}/lib/${TRIPLET}" "${SYSROOT}/usr/lib/${TRIPLET}" "${SYSROOT}/lib" "${SYSROOT}/usr/lib")
file(GLOB conf_files "${SYSROOT}/etc/ld.so.conf.d/*.conf")
foreach(conf IN LISTS conf_files)
  file(STRINGS "${conf}" lines REGEX "^/")
  foreach(dir IN LISTS lines)
    list(APPEND system_dirs "${SYSROOT}${dir}")
  endforeach()
endforeach()

# The bundle's SDL_mixer: its lib/ is searched before the system's folders. Without reachable
# source packages the tool says so and Debian's library stays; a failed build stops the bundle.
set(lean_dirs "")
set(mixer_kind "debian")
if(LEAN_MIXER)
  if(NOT LEAN_MIXER_TOOL)
    message(FATAL_ERROR "make-bundle: spritefw-lean-mixer not found (configure with -DSPRITEFW_LEAN_MIXER=OFF for Debian's SDL_mixer)")
  endif()
  set(cc "")
  if(CC)
    set(cc "${CC}")
    if(CC_TARGET)
      string(APPEND cc " --target=${CC_TARGET}")
    endif()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "CC=${cc}" bash "${LEAN_MIXER_TOOL}" "${ARCH}" "${SYSROOT}"
                  OUTPUT_VARIABLE lean_prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(lean_dirs "${lean_prefix}/lib")
    set(mixer_kind "lean")
  elseif(NOT status EQUAL 3)
    message(FATAL_ERROR "make-bundle: the bundle's SDL_mixer could not be built (see the line above)")
  endif()
endif()

elf_machine("${BINARY}" want_machine)
set(queue "${BINARY}")
set(bundled "")
set(bundled_files "")
set(seen "")
while(queue)
  list(POP_FRONT queue file)
  elf_dynamic("${file}" needed runpath)
  foreach(soname IN LISTS needed)
    if(soname MATCHES "${DEVICE_LIBRARY_REGEX}" OR soname IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${soname}")
    # A RUNPATH entry names a folder of the machine (the build tree) or of the sysroot.
    set(dirs "")
    foreach(dir IN LISTS runpath)
      list(APPEND dirs "${dir}")
      if(NOT SYSROOT STREQUAL "/")
        list(APPEND dirs "${SYSROOT}${dir}")
      endif()
    endforeach()
    list(APPEND dirs ${lean_dirs} ${system_dirs})
    set(found "")
    foreach(dir IN LISTS dirs)
      if(EXISTS "${dir}/${soname}" AND NOT IS_DIRECTORY "${dir}/${soname}")
        elf_machine("${dir}/${soname}" machine)
        if(machine STREQUAL want_machine)
          set(found "${dir}/${soname}")
          break()
        endif()
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "make-bundle: ${soname}, needed by ${file}, is in none of: ${dirs}")
    endif()
    get_filename_component(real "${found}" REALPATH)
    list(APPEND bundled "${soname}")
    list(APPEND bundled_files "${real}")
    list(APPEND queue "${real}")
  endforeach()
endwhile()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
set(stage "${OUTPUT}.stage")
set(top "${stage}/${NAME}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${top}/lib")
file(COPY "${DATA}/" DESTINATION "${top}/data")

# The game without its build tree's RUNPATH (the bundle's lib/ comes through LD_LIBRARY_PATH),
# and without its symbols.
file(COPY "${BINARY}" DESTINATION "${top}")
get_filename_component(binary_name "${BINARY}" NAME)
if(NOT binary_name STREQUAL NAME)
  file(RENAME "${top}/${binary_name}" "${top}/${NAME}")
endif()
file(RPATH_REMOVE FILE "${top}/${NAME}")
if(STRIP)
  execute_process(COMMAND "${STRIP}" --strip-unneeded "${top}/${NAME}" COMMAND_ERROR_IS_FATAL ANY)
endif()

foreach(soname real IN ZIP_LISTS bundled bundled_files)
  configure_file("${real}" "${top}/lib/${soname}" COPYONLY)
endforeach()

configure_file("${CMAKE_CURRENT_LIST_DIR}/launch.sh.in" "${stage}/launch.sh" @ONLY)
file(COPY "${stage}/launch.sh" DESTINATION "${top}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(REMOVE "${stage}/launch.sh")

# The newest GLIBC_ symbol version the game and its bundled libraries need: the oldest C library
# a device may have to run it.
set(glibc "")
file(GLOB libs "${top}/lib/*")
foreach(file IN ITEMS "${top}/${NAME}" LISTS libs)
  execute_process(COMMAND "${READELF}" -V --wide "${file}" OUTPUT_VARIABLE text)
  string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" versions "${text}")
  foreach(v IN LISTS versions)
    string(REPLACE "Name: GLIBC_" "" v "${v}")
    if(glibc STREQUAL "" OR v VERSION_GREATER glibc)
      set(glibc "${v}")
    endif()
  endforeach()
endforeach()
list(SORT bundled)
set(lib_json "")
foreach(soname IN LISTS bundled)
  if(lib_json)
    string(APPEND lib_json ", ")
  endif()
  string(APPEND lib_json "\"${soname}\"")
endforeach()
file(WRITE "${top}/bundle.json" "{
  \"name\": \"${NAME}\",
  \"arch\": \"${ARCH}\",
  \"version\": \"${VERSION}\",
  \"glibc\": \"${glibc}\",
  \"mixer\": \"${mixer_kind}\",
  \"libraries\": [${lib_json}]
}
")

file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}" --format=zip "${NAME}"
                WORKING_DIRECTORY "${stage}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${stage}")
list(LENGTH bundled count)
message(STATUS "${OUTPUT}: ${count} libraries, newest GLIBC_${glibc}, ${mixer_kind} SDL_mixer")
