# picora_unity_apart()
# The files listed in cmake/unity_apart.txt compile on their own, outside the batches: their
# file-local names (helpers, constants, fixtures) clash with a neighbour's, and each is taken
# off the list once its names are its own. A file's property is set in the folder whose
# CMakeLists.txt makes its target: the nearest above it.
function(picora_unity_apart)
  if(NOT PICORA_UNITY_BUILD)
    return()
  endif()
  set(list_file "${CMAKE_SOURCE_DIR}/cmake/unity_apart.txt")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" entries REGEX "^[^#]")
  foreach(entry IN LISTS entries)
    set(file "${CMAKE_SOURCE_DIR}/${entry}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "cmake/unity_apart.txt names ${entry}, which is not there")
    endif()
    get_filename_component(dir "${file}" DIRECTORY)
    while(NOT EXISTS "${dir}/CMakeLists.txt")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
    set_source_files_properties("${file}" DIRECTORY "${dir}"
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
