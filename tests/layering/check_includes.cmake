# cmake -DSOURCE_DIR=<src> -DORDER=<folder,folder,...> [-DSIDE=<folder,folder,...>]
#       -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
# Fails with every include that names a folder standing after the including file's own in
# ORDER, with every include between two different folders of SIDE (side by side, they meet
# only through contracts of a folder below them, whatever their order), and with every
# folder of SOURCE_DIR that ORDER leaves out.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
string(REPLACE "," ";" order "${ORDER}")
string(REPLACE "," ";" side "${SIDE}")
set(problems "")

file(GLOB folders LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE_DIR}/${folder}" AND NOT folder IN_LIST order)
    list(APPEND problems "src/${folder} has no place in the folder order")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*/*.h" "${SOURCE_DIR}/*/*.cpp"
     "${SOURCE_DIR}/*/*.c")
set(checked 0)
foreach(file IN LISTS files)
  string(REGEX REPLACE "/.*" "" own "${file}")
  list(FIND order "${own}" own_rank)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
    if(target STREQUAL own OR NOT IS_DIRECTORY "${SOURCE_DIR}/${target}")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    list(FIND order "${target}" target_rank)
    if(target_rank LESS 0 OR target_rank GREATER own_rank)
      string(STRIP "${line}" line)
      list(APPEND problems "src/${file}: ${line} reaches up from ${own} to ${target}")
    elseif(own IN_LIST side AND target IN_LIST side)
      string(STRIP "${line}" line)
      list(APPEND problems "src/${file}: ${line} crosses between the side folders ${own} and ${target}")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  list(APPEND problems "no include across folders found below ${SOURCE_DIR}")
endif()
if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${count} breach(es) of the folder order ${ORDER}:\n  ${text}")
endif()
message(STATUS "${checked} includes across folders, none reaching up (${ORDER}) nor across "
               "side folders (${SIDE})")
