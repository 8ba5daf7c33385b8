# Precompiled headers: the standard, Qt and test-framework headers most files include are
# parsed once per kind of target instead of once per file. Four kinds share one header each,
# made by a small host target of that kind and reused by every target of it:
#   std      libraries without Qt Widgets: the standard headers
#   widgets  libraries over Qt Widgets: the standard headers and the common Qt headers
#   test     test programs over Qt Widgets: as widgets, with GoogleTest and GoogleMock
#   test_std test programs without Qt: the standard headers, GoogleTest and GoogleMock
# A header can be reused only by a compile with the flags it was made with (GCC refuses it,
# and -Winvalid-pch with -Werror fails the build, when a macro of the host's is missing or an
# option such as -fPIE, -O0 or -fopenmp differs), so a target whose flags differ from its
# kind's builds its own header with PICORA_PCH_OWN, or none with PICORA_PCH_NONE; a file
# whose includes cannot follow the Qt headers (GIO's name struct members signals) carries
# SKIP_PRECOMPILE_HEADERS.
#
# The headers come first in every file of those targets, so a file that forgets an include the
# header holds still builds here: PICORA_PCH=OFF builds without them (`make check-includes`),
# which is the check that every file includes what it uses.
option(PICORA_PCH "Precompile the standard, Qt and test headers most files include" ON)

set(PICORA_PCH_STD
    <algorithm> <array> <atomic> <cerrno> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <filesystem> <functional> <map> <memory> <mutex> <optional> <set>
    <string> <string_view> <thread> <utility> <vector>)
set(PICORA_PCH_QT
    <QApplication> <QByteArray> <QColor> <QCoreApplication> <QEvent> <QFont> <QFontMetrics>
    <QGuiApplication> <QIcon> <QImage> <QKeyEvent> <QLineEdit> <QMenu> <QMouseEvent>
    <QObject> <QPainter> <QPixmap> <QPointer> <QPushButton> <QRect> <QScreen> <QString>
    <QTimer> <QWidget>)
set(PICORA_PCH_TEST <gtest/gtest.h>)

if(PICORA_PCH)
  # Every file compiles with -pthread (it defines _REENTRANT, which the standard headers
  # test): the libraries of some folders ask for it (glib's), and a precompiled header made
  # without the macro is refused by the compiles that have it.
  add_compile_options(-pthread)
endif()

if(PICORA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # With the standard headers precompiled, GCC 12 reports the bounds of std::string's inlined
  # copy (std::string("x") + c and the like) as out of bounds, overflowing or over-reading: the
  # false positives of that release that -Wrestrict's in CMakeLists.txt are one of. The tree
  # without the headers (make check-includes) keeps the three diagnostics.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overflow>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overread>)
endif()

if(PICORA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER)
  # ccache hashes the header a file is compiled with only when the preprocessed output names
  # it, which GCC writes with this option (it changes nothing else).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# picora_pch_headers(<target> <kind>)
# Gives <target> the precompiled header of its own, made from the lists of <kind>.
function(picora_pch_headers target kind)
  set(headers ${PICORA_PCH_STD})
  if(kind STREQUAL "widgets" OR kind STREQUAL "test")
    list(APPEND headers ${PICORA_PCH_QT})
  endif()
  if(kind STREQUAL "test" OR kind STREQUAL "test_std")
    list(APPEND headers ${PICORA_PCH_TEST})
  endif()
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# picora_pch_host(<kind>)
# The target that makes the precompiled header of <kind>: built with the flags of its kind,
# linking only what gives them (and so the fewest macros a user of the header must share).
function(picora_pch_host kind)
  set(host picora_pch_${kind})
  set(source "${PROJECT_BINARY_DIR}/pch/${kind}.cpp")
  if(kind MATCHES "^test")
    file(WRITE "${source}.in" "int main() { return 0; }\n")
    configure_file("${source}.in" "${source}" COPYONLY)
    add_executable(${host} EXCLUDE_FROM_ALL "${source}")
    picora_test_options(${host})
    target_link_libraries(${host} PRIVATE GTest::gmock Threads::Threads)
  else()
    file(WRITE "${source}.in" "namespace {}\n")
    configure_file("${source}.in" "${source}" COPYONLY)
    add_library(${host} STATIC EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(${host} PRIVATE Threads::Threads)
  endif()
  if(kind STREQUAL "widgets" OR kind STREQUAL "test")
    target_link_libraries(${host} PRIVATE Qt6::Widgets)
  endif()
  picora_pch_headers(${host} ${kind})
endfunction()

# picora_all_targets(<directory> <out-var>)
# The targets defined in <directory> and the directories below it.
function(picora_all_targets directory out)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    picora_all_targets("${child}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# picora_precompile_headers()
# Gives every static library of the tree and every test program the precompiled header of its
# kind; called last, when every target and its links are known.
function(picora_precompile_headers)
  if(NOT PICORA_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY PICORA_TESTS)
  picora_all_targets("${PROJECT_SOURCE_DIR}" targets)
  set(hosts "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(none ${target} PICORA_PCH_NONE)
    if(none)
      continue()
    endif()
    picora_links(${target} Qt6::Widgets widgets)
    picora_links(${target} Qt6::Core core)
    # A library gets the Qt header only when it links Qt Widgets itself: the Qt headers
    # define the words signals, slots and emit, which a library that includes no Qt header
    # (and the C headers it includes) may use as names.
    get_target_property(own_links ${target} LINK_LIBRARIES)
    set(links_widgets FALSE)
    if(Qt6::Widgets IN_LIST own_links)
      set(links_widgets TRUE)
    endif()
    if(target IN_LIST tests)
      if(widgets)
        set(kind test)
      elseif(NOT core)
        set(kind test_std)
      else()
        # Qt below Widgets compiles a program with -fPIC where test_std's host has -fPIE.
        picora_pch_headers(${target} test_std)
        continue()
      endif()
    elseif(type STREQUAL "STATIC_LIBRARY")
      if(links_widgets)
        set(kind widgets)
      else()
        set(kind std)
      endif()
    else()
      continue()
    endif()
    get_target_property(own ${target} PICORA_PCH_OWN)
    if(own)
      picora_pch_headers(${target} ${kind})
      continue()
    endif()
    if(NOT kind IN_LIST hosts)
      picora_pch_host(${kind})
      list(APPEND hosts ${kind})
    endif()
    target_precompile_headers(${target} REUSE_FROM picora_pch_${kind})
  endforeach()
endfunction()
