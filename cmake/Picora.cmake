# Helpers shared by every subsystem folder. A subsystem's CMakeLists.txt stays a few
# lines long: its sources are found by globbing, so adding a file needs no edit here.

# Every picora_library() target, in definition order, for the executable to link.
set_property(GLOBAL PROPERTY PICORA_LIBRARIES "")

# picora_library(<name> [DEPS <targets>...] [QT <components>...] [AUTOMOC])
# Builds src/<folder>/**.cpp into the static library picora_<name>, with alias picora::<name>.
function(picora_library name)
  cmake_parse_arguments(ARG "AUTOMOC" "" "DEPS;QT;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(target picora_${name})
  add_library(${target} STATIC ${sources})
  add_library(picora::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC Threads::Threads ${ARG_DEPS})
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${target} PUBLIC Qt6::${component})
  endforeach()
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  set_property(GLOBAL APPEND PROPERTY PICORA_LIBRARIES ${target})
endfunction()

# picora_test(<folder> [DEPS <targets>...] [AUTOMOC])
# Builds tests/<folder>/**.cpp into one executable <folder>_tests, discovered by CTest.
function(picora_test folder)
  cmake_parse_arguments(ARG "AUTOMOC" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  # Plug-ins the tests build are libraries of their own, never part of the test program.
  list(FILTER sources EXCLUDE REGEX "/testplugins/")
  # A folder's support/ sources form a library of their own that benchmarks link too.
  list(FILTER sources EXCLUDE REGEX "/${folder}/support/")
  set(target ${folder}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE picora::testsupport ${ARG_DEPS} GTest::gmock)
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  # PRE_TEST discovery keeps the build from running every test binary.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PICORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp"
               TIMEOUT 120)
endfunction()

# picora_bench(<name> <sources>... [QT_MAIN] [DEPS <targets>...])
function(picora_bench name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_UNPARSED_ARGUMENTS})
  # QT_MAIN: the program's main makes a QApplication on the offscreen platform first.
  if(ARG_QT_MAIN)
    target_sources(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench/support/qt_bench_main.cpp")
    target_link_libraries(bench_${name} PRIVATE Qt6::Widgets)
  endif()
  # Helpers several benchmark programs share live in bench/support.
  target_include_directories(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench")
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# picora_plugin(<name> <sources>... [DEPS <targets>...])
# A plug-in file "<name>.apl": a shared object with no "lib" prefix.
function(picora_plugin name)
  cmake_parse_arguments(ARG "" "" "DEPS;OUTPUT_DIRECTORY" ${ARGN})
  add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY "${PICORA_PLUGIN_OUTPUT_DIRECTORY}")
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".apl"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()
