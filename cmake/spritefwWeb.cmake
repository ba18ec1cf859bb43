# spritefw_add_web(<target> DATA <dir> [NAME <name>] [ARGS <arg>...]): for a build with
# cmake/toolchain-web.cmake, the game as a folder a web server serves as it is: <name>-web/
# with index.html (a canvas, the keys, the game's standard output in the console), the .js,
# the .wasm and the .data holding DATA, which the game finds in its working folder as on a
# handheld. ARGS are the game's command line. The target <name>_web makes the folder.
set(SPRITEFW_WEB_MODULE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(spritefw_add_web target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DATA;NAME" "ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "spritefw_add_web(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "spritefw_add_web: no target ${target}")
  endif()
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "spritefw_add_web(${target}): a web build is made with cmake/toolchain-web.cmake")
  endif()
  if(NOT arg_DATA)
    message(FATAL_ERROR "spritefw_add_web(${target}): DATA <dir> is needed")
  endif()
  get_filename_component(data "${arg_DATA}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${data}")
    message(FATAL_ERROR "spritefw_add_web(${target}): the DATA folder ${data} does not exist")
  endif()
  set(name ${target})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  # The data is packed at link time into <target>.data and mounted at the working folder.
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${data}@/" -sENVIRONMENT=web -sEXIT_RUNTIME=1)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data})
  set(args "[")
  set(sep "")
  foreach(a IN LISTS arg_ARGS)
    string(REPLACE "\\" "\\\\" a "${a}")
    string(REPLACE "\"" "\\\"" a "${a}")
    string(APPEND args "${sep}\"${a}\"")
    set(sep ", ")
  endforeach()
  string(APPEND args "]")
  set(SPRITEFW_WEB_TITLE ${name})
  set(SPRITEFW_WEB_ARGS "${args}")
  set(SPRITEFW_WEB_JS ${target}.js)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-web)
  configure_file(${SPRITEFW_WEB_MODULE_DIR}/web/page.html.in ${CMAKE_CURRENT_BINARY_DIR}/${name}-web-index.html @ONLY)
  add_custom_target(${name}_web ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/${name}-web-index.html ${dir}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/${target}.wasm
            $<TARGET_FILE_DIR:${target}>/${target}.data ${dir}/
    DEPENDS ${target} ${CMAKE_CURRENT_BINARY_DIR}/${name}-web-index.html
    COMMENT "The web folder of ${name}: ${dir}"
    VERBATIM)
endfunction()
