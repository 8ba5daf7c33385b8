# Helpers shared by every subsystem folder. A subsystem's CMakeLists.txt stays a few
# lines long: its sources are found by globbing, so adding a file needs no edit here.

# Every picora_library() target, in definition order, for the executable to link.
set_property(GLOBAL PROPERTY PICORA_LIBRARIES "")

# picora_layer_target(<target>)
# Gives a library of a src/ folder its place among the folders: the include root that holds
# only its own folder (a library sees another folder's headers only by linking it), and the
# folder name picora_check_layers() compares.
function(picora_layer_target target)
  file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  set(root "${PROJECT_BINARY_DIR}/layers/${folder}")
  if(NOT EXISTS "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
  set_target_properties(${target} PROPERTIES PICORA_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY PICORA_LIBRARIES ${target})
endfunction()

# picora_library(<name> [DEPS <targets>...] [QT <components>...] [AUTOMOC])
# Builds src/<folder>/**.cpp into the static library picora_<name>, with alias picora::<name>;
# a folder of headers alone (interfaces and records) becomes an interface library.
function(picora_library name)
  cmake_parse_arguments(ARG "AUTOMOC" "" "DEPS;QT;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(target picora_${name})
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(compiled)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE ${sources})
    set(scope INTERFACE)
  endif()
  add_library(picora::${name} ALIAS ${target})
  picora_layer_target(${target})
  target_link_libraries(${target} ${scope} Threads::Threads ${ARG_DEPS})
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${target} ${scope} Qt6::${component})
  endforeach()
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# picora_check_layers()
# Refuses (at configure time) every link of a src/ library to a library of a folder that
# stands after its own in PICORA_FOLDER_ORDER (src/CMakeLists.txt), and every link between
# two of the PICORA_SIDE_FOLDERS.
function(picora_check_layers)
  get_property(libraries GLOBAL PROPERTY PICORA_LIBRARIES)
  foreach(target IN LISTS libraries)
    get_target_property(folder ${target} PICORA_FOLDER)
    list(FIND PICORA_FOLDER_ORDER "${folder}" rank)
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(aliased "${link}" ALIASED_TARGET)
      if(aliased)
        set(link "${aliased}")
      endif()
      get_target_property(other "${link}" PICORA_FOLDER)
      if(NOT other)
        continue()
      endif()
      list(FIND PICORA_FOLDER_ORDER "${other}" other_rank)
      if(other_rank GREATER rank)
        message(FATAL_ERROR "${target} (src/${folder}) links ${link} of src/${other}, a folder "
                            "above it in PICORA_FOLDER_ORDER")
      endif()
      if(NOT other STREQUAL folder AND folder IN_LIST PICORA_SIDE_FOLDERS
         AND other IN_LIST PICORA_SIDE_FOLDERS)
        message(FATAL_ERROR "${target} (src/${folder}) links ${link} of src/${other}, another "
                            "of the PICORA_SIDE_FOLDERS")
      endif()
    endforeach()
  endforeach()
endfunction()

# What a test added by hand (not discovered) gets: the headless platform, the fixtures, and
# the leak checker's list of system libraries whose leaks it passes over.
set(PICORA_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;PICORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")

# A test's time limit; the sanitizer trees run the same tests several times slower. A test
# whose name starts with "Heavy" (TEST_F(Suite, HeavySomething)) does heavy work (large
# pictures, thousands of files) at the smallest size that still shows its fault: it carries
# the ctest label "heavy" beside its folder's and a limit sized for a busy machine of 2 cores.
set(PICORA_TEST_TIMEOUT 120)
set(PICORA_HEAVY_TEST_TIMEOUT 900)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  set(PICORA_TEST_TIMEOUT 360)
  set(PICORA_HEAVY_TEST_TIMEOUT 2700)
endif()

# picora_test_options(<target>)
# The compile options of a test program (and of the host of the tests' precompiled header).
function(picora_test_options target)
  # A test program's own code is set-up and assertions, not the code under test (the
  # libraries keep the tree's optimisation): unoptimised, it compiles about a quarter faster
  # and shows every local in a debugger. The sanitizer trees keep it optimised: there the
  # checker's cost on unoptimised code slows the tests' own waiting loops several times.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
endfunction()

# Every picora_test() program, for picora_finish_tests().
set_property(GLOBAL PROPERTY PICORA_TESTS "")

# picora_test(<folder> [DEPS <targets>...] [AUTOMOC])
# Builds tests/<folder>/**.cpp into one executable <folder>_tests, discovered by CTest.
function(picora_test folder)
  cmake_parse_arguments(ARG "AUTOMOC" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  # Plug-ins the tests build are libraries of their own, never part of the test program.
  list(FILTER sources EXCLUDE REGEX "/testplugins/")
  # Fuzz targets are programs of their own (clang, libFuzzer).
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  # A folder's support/ sources form a library of their own that benchmarks link too.
  list(FILTER sources EXCLUDE REGEX "/${folder}/support/")
  set(target ${folder}_tests)
  add_executable(${target} ${sources})
  picora_test_options(${target})
  set_property(GLOBAL APPEND PROPERTY PICORA_TESTS ${target})
  target_link_libraries(${target} PRIVATE picora::testsupport ${ARG_DEPS} GTest::gmock)
  if(ARG_AUTOMOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  # PRE_TEST discovery keeps the build from running every test binary. The discovery splits
  # a list value into properties of their own, so ENVIRONMENT carries one variable: the leak
  # checker's suppressions, which the programs a test starts inherit. The tests' main sets
  # QT_QPA_PLATFORM, and the test data is found in the source tree by default.
  set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  # The listing runs when ctest starts, beside the other programs' tests: its limit (5 s by
  # default) is one a sanitizer build on a busy machine overruns, which drops the program's
  # tests from the run.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    TEST_FILTER "-*.Heavy*"
    PROPERTIES ENVIRONMENT "${environment}" LABELS ${folder} TIMEOUT ${PICORA_TEST_TIMEOUT})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    TEST_FILTER "*.Heavy*"
    TEST_LIST ${target}_HEAVY_TESTS
    PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${PICORA_HEAVY_TEST_TIMEOUT})
  # The discovery would split a list of labels into properties of their own: the two labels
  # of the heavy tests are set by a script ctest reads after the discovery's.
  set(labels "${CMAKE_CURRENT_BINARY_DIR}/${target}_heavy_labels.cmake")
  file(WRITE "${labels}.in"
       "if(${target}_HEAVY_TESTS)\n"
       "  set_tests_properties(\${${target}_HEAVY_TESTS} PROPERTIES LABELS \"${folder};heavy\")\n"
       "endif()\n")
  configure_file("${labels}.in" "${labels}" COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels}")
endfunction()

# picora_bench(<name> <sources>... [QT_MAIN] [DEPS <targets>...])
function(picora_bench name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "DEPS" ${ARGN})
  # Built by the target "benchmarks" (make build-debug, build-release), not by `make test`.
  add_executable(bench_${name} EXCLUDE_FROM_ALL ${ARG_UNPARSED_ARGUMENTS})
  add_dependencies(benchmarks bench_${name})
  # QT_MAIN: the program's main makes a QApplication on the offscreen platform first.
  if(ARG_QT_MAIN)
    target_sources(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench/support/qt_bench_main.cpp")
    target_link_libraries(bench_${name} PRIVATE Qt6::Widgets)
  endif()
  # Helpers several benchmark programs share live in bench/support.
  # Benchmarks, like tests, stand outside the layers: they see every folder of src/.
  target_include_directories(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench"
                                                   "${PROJECT_SOURCE_DIR}/src")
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

# picora_module(<name> <sources>... [DEPS <targets>...] [FOR <libraries>...])
# A program module "<name>.so" (platform/modules.h): code that calls a large library the first
# window never needs, loaded on its first call. It keeps its symbols to itself, those of the
# static libraries it takes in too, and needs only the libraries it really calls. Whatever links a
# FOR library (the static library holding the program's side of the module) gets it built.
function(picora_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;FOR" ${ARGN})
  add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin/modules"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,--as-needed)
  foreach(library IN LISTS ARG_FOR)
    add_dependencies(${library} ${name})
  endforeach()
  install(TARGETS ${name} LIBRARY DESTINATION lib/picora/modules)
endfunction()

# picora_links(<target> <library> <out-var>)
# Whether <target> links <library>, directly or through the libraries it links.
function(picora_links target library out)
  set(pending ${target})
  set(seen "")
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    # Named before it is looked up: a library found in a folder of its own (Qt Multimedia)
    # is no target here, where the names of the targets that link it are all there is.
    if(current STREQUAL library)
      set(found TRUE)
      break()
    endif()
    if(current IN_LIST seen OR NOT TARGET "${current}")
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased "${current}" ALIASED_TARGET)
    if(aliased)
      set(current "${aliased}")
      if(current STREQUAL library)
        set(found TRUE)
        break()
      endif()
    endif()
    get_target_property(type "${current}" TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own "${current}" LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    get_target_property(interface "${current}" INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND pending "${link}")
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# picora_finish_tests()
# Links the private sound server (tests/support/sound_server.h) into every test program that
# links Qt Multimedia, new folders' too: each of its processes starts one before its first test.
function(picora_finish_tests)
  if(NOT TARGET picora::testsupport_sound)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY PICORA_TESTS)
  foreach(target IN LISTS tests)
    picora_links(${target} Qt6::Multimedia multimedia)
    if(multimedia)
      target_link_libraries(${target} PRIVATE picora::testsupport_sound)
    endif()
  endforeach()
endfunction()
