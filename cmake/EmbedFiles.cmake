# zentario_embed_text(<target> <namespace> <name>=<file> ...)
# Turns text files (page scripts, certificates) into constexpr std::string_view
# constants of a generated header <target>_embedded.h, so they are part of the
# binary and need no files at run time.
function(zentario_embed_text target ns)
  set(header "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.h")
  set(inputs)
  set(args)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${file}")
    list(APPEND args "${name}=${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${header}"
    COMMAND ${CMAKE_COMMAND} "-DOUT=${header}" "-DNS=${ns}" "-DENTRIES=${args}"
            -P "${ZENTARIO_ROOT}/cmake/EmbedFilesRun.cmake"
    DEPENDS ${inputs} "${ZENTARIO_ROOT}/cmake/EmbedFilesRun.cmake"
    COMMENT "Embedding ${target} texts"
    VERBATIM)
  add_custom_target(${target}_embedded DEPENDS "${header}")
  add_dependencies(${target} ${target}_embedded)
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
