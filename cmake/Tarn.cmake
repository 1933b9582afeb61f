# Helpers shared by every folder of the build.
#
# Passes that act at a distance, run at the end of the configuration (deferred
# from the top CMakeLists.txt) over every target; what each does to a new one:
# - AUTOMOC (tarn_switch_automoc, the one place it is switched): on for a
#   target that links Qt or a target of this project not marked with
#   tarn_qt_free(), off for every other one (marked, plain C++, the hosts of
#   the precompiled headers). A new Qt target needs nothing; a new logic
#   target marked Qt-free is not scanned by moc.
# - The shared precompiled header of the windows (tarn_share_widgets_pch):
#   every program and library outside the tests whose link closure reaches
#   Qt6::Widgets reuses one header of Qt Widgets' headers, unless it sets a
#   header of its own. A new window library compiles with those headers
#   already included and with the host's flags; a file of it that forgets an
#   include of Qt Widgets still compiles there.
# - The layer check (tarn_check_qt_free_links, from tests/layers): a target
#   marked with tarn_qt_free() whose link closure reaches Qt stops the
#   configuration; one marked with tarn_no_gui() that reaches a Qt module
#   other than Core and SerialPort does too (tarn_check_no_gui_links).
# - The floor check (tarn_check_floors, from the top CMakeLists.txt): a library
#   of src/ or tools/ must stand on a floor (cmake/Floors.cmake) and link
#   nothing of a floor above; a new library stops the configuration until it
#   has its line.
# - The test mains (tarn_check_test_mains, from tests/layers): a program that
#   links GoogleTest's own main stops the configuration.
# - The symbol checks (from tests/layers): every source named as a rule's
#   mechanism in tests/layers/SymbolRules.txt is compiled alone, outside the
#   unity batches (tarn_compile_mechanisms_alone), and the objects of every
#   program and library of src/ and tools/ are listed for the checks
#   (tarn_write_symbol_manifest). A new source or target needs nothing.
# And at the tests' link: Qt's test library is linked as tarn_qt_test, without
# the two test-case paths (QT_TESTCASE_BUILDDIR and _SOURCEDIR) Qt6::Test
# defines, so one precompiled header serves every Qt test; QFINDTESTDATA finds
# nothing in a test of this build.

function(tarn_add_subdirs parent)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${parent} ${CMAKE_SOURCE_DIR}/${parent}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt)
      add_subdirectory(${parent}/${child})
    endif()
  endforeach()
endfunction()

# True in <out> when <lib> may pull in Qt: a target of this project not marked
# with tarn_qt_free(), or a Qt target. Plain libraries (util) and the imported
# targets of other packages (GTest, JPEG, SQLite) do not.
function(tarn_lib_uses_qt lib out)
  get_property(qt_free GLOBAL PROPERTY TARN_QT_FREE_TARGETS)
  set(uses OFF)
  if(lib MATCHES "^Qt[0-9]*::" OR lib MATCHES "^\\$<")
    set(uses ON)
  elseif(TARGET ${lib} AND NOT lib IN_LIST qt_free)
    get_target_property(imported ${lib} IMPORTED)
    if(NOT imported)
      set(uses ON)
    endif()
  endif()
  set(${out} ${uses} PARENT_SCOPE)
endfunction()

# The precompiled headers the tests share, built in a host target whose flags
# the tests that reuse it (REUSE_FROM) have too: one for every Qt-free test, and
# one for every Qt test.
function(tarn_test_pch_host kind out)
  if(kind STREQUAL "qt")
    set(host tarn_test_pch_qt)
  else()
    set(host tarn_test_pch_plain)
  endif()
  if(NOT TARGET ${host})
    set(source ${CMAKE_BINARY_DIR}/${host}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Host of the tests' precompiled header.\n")
    endif()
    add_library(${host} OBJECT ${source})
    tarn_test_settings(${host})
    target_link_libraries(${host} PRIVATE GTest::gtest)
    tarn_test_warnings(${host})
    set(headers <gtest/gtest.h>)
    if(kind STREQUAL "qt")
      target_link_libraries(${host} PRIVATE ${TARN_TEST_QT_LIBS})
      list(APPEND headers <QApplication> <QCoreApplication> <QObject> <QSignalSpy> <QString>
        <QStringList> <QTest> <QTimer> <QWidget>)
    endif()
    set_property(GLOBAL APPEND PROPERTY TARN_PCH_HOSTS ${host})
    target_precompile_headers(${host} PRIVATE ${headers})
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# GCC 12 loses the system-header mark of inlined library code that comes from a
# precompiled header and then reports std::string copies in it as out of bounds
# (-Warray-bounds, -Wstringop-overflow: false positives that the same code
# without the header does not give); the warnings stay on elsewhere.
function(tarn_test_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# What every test program and the precompiled-header hosts share.
function(tarn_test_settings target)
  set_property(GLOBAL APPEND PROPERTY TARN_TEST_TARGETS ${target})
  # tests/support: helpers of the tests of every folder.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # A test's own code (gtest's macros, the windows' fixtures) is what the build
  # spends most of its time on: -Og with line tables only (-g1) compiles it in
  # well under two thirds of the time of -O2 -g (a tenth less than -O1), and
  # still gives a failure's stack its files and lines. The code under test
  # keeps the build's own flags; the sanitizer build compiles everything at
  # -O0 (CMakeLists.txt).
  if(NOT TARN_SANITIZE)
    target_compile_options(${target} PRIVATE -Og -g1)
  endif()
  target_compile_definitions(${target} PRIVATE
    TARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARN_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARN_BIN_DIR="${TARN_BIN_DIR}"
    TARN_TEST_TIME_SCALE=${TARN_TEST_TIME_SCALE})
endfunction()

# Qt's test library as the tests link it: its headers and its library, without
# the definitions Qt6::Test adds (QT_TESTCASE_BUILDDIR and _SOURCEDIR, the
# paths of each test's folder, which only QFINDTESTDATA uses). Those differ from
# folder to folder, and a precompiled header is only used with the definitions
# it was built with: without them one header serves every Qt test.
add_library(tarn_qt_test INTERFACE)
target_link_libraries(tarn_qt_test INTERFACE $<LINK_ONLY:Qt6::Test>)
target_include_directories(tarn_qt_test SYSTEM INTERFACE
  $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(tarn_qt_test INTERFACE QT_TESTLIB_LIB)
# A piece of the tests' build, not a library of ours: it stands on no floor,
# and a library of src/ or tools/ that links it is refused (tarn_check_floors).
set_property(GLOBAL APPEND PROPERTY TARN_OFF_FLOORS tarn_qt_test)

# The Qt modules every Qt test links, so that all of them compile with the same
# Qt definitions and share one precompiled header.
set(TARN_TEST_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::SerialPort tarn_qt_test)

# The one main of the test programs (tests/support/GTestMain.cpp), in <out>:
# GoogleTest's, ending with 77 (CTest's skip) when cases were skipped and none
# failed, and failing a run with a skipped case under CI. <kind> "qt" builds it
# with a QApplication (tarn_gui_test_main, for windows and event loops),
# anything else without (tarn_gtest_main). A test program names
# tarn_gui_test_main in its LIBS for the first; tarn_add_test gives every other
# one the second, and tarn_check_test_mains refuses another main.
function(tarn_gtest_main kind out)
  if(kind STREQUAL "qt")
    set(lib tarn_gui_test_main)
  else()
    set(lib tarn_gtest_main)
  endif()
  if(NOT TARGET ${lib})
    # Object files, so that every program that links it holds this main: a
    # main of a test's own then fails the link (a duplicate symbol).
    add_library(${lib} OBJECT ${CMAKE_SOURCE_DIR}/tests/support/GTestMain.cpp)
    target_link_libraries(${lib} PUBLIC GTest::gtest)
    tarn_test_settings(${lib})
    if(kind STREQUAL "qt")
      # tarn_platform: the program's own application, which applies the
      # window rules to every window a test shows.
      target_link_libraries(${lib} PUBLIC tarn_platform Qt6::Core Qt6::Widgets)
      target_compile_definitions(${lib} PRIVATE TARN_TEST_QAPPLICATION)
    else()
      # Qt-free for the link check and AUTOMOC, but its file is not listed for
      # the include check: the Qt variant's includes stand in it.
      set_property(GLOBAL APPEND PROPERTY TARN_QT_FREE_TARGETS ${lib})
    endif()
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

# The tests' waits for a condition or a window (tests/support/WaitBounds.cpp),
# on bounds scaled with the build, in the library named in <out>: every Qt
# test links it (tarn_add_test). Compiled alone, as the mechanism of the rule
# test_waits (tests/layers/TestSymbolRules.txt).
function(tarn_test_waits_lib out)
  set(lib tarn_test_waits)
  if(NOT TARGET ${lib})
    add_library(${lib} STATIC ${CMAKE_SOURCE_DIR}/tests/support/WaitBounds.cpp)
    set_target_properties(${lib} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${lib} PRIVATE ${TARN_TEST_QT_LIBS})
    tarn_test_settings(${lib})
    # A piece of the tests' build, on no floor (as tarn_qt_test).
    set_property(GLOBAL APPEND PROPERTY TARN_OFF_FLOORS ${lib})
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

# Stops the configuration when a program links a main of GoogleTest's own
# (GTest::gtest_main, GTest::Main) instead of the one main above: its skips
# would pass silently. Run at the end of the configuration.
function(tarn_check_test_mains)
  tarn_compiled_targets(targets)
  tarn_links_matching(bad "^(GTest::gtest_main|GTest::Main|gtest_main)( |$)" " links " ${targets})
  if(bad)
    string(REPLACE ";" "\n  " bad "${bad}")
    message(FATAL_ERROR "Test programs must use the one test main (tarn_add_test, or "
      "tarn_gtest_main()), not GoogleTest's:\n  ${bad}")
  endif()
endfunction()

# The time a test may take, and every bound a test sets on its own waits, are
# those of the normal build times TARN_TEST_TIME_SCALE: the sanitizer build
# (-O0, every access checked) runs the programs and their tests about three
# times slower, and the load run doubles the work of each core again. The test
# sources get it as TARN_TEST_TIME_SCALE (tests/support/WaitBounds.h), and
# layers.TestTimeouts checks that each test's TIMEOUT is its bound scaled.
if(TARN_SANITIZE)
  set(TARN_TEST_TIME_SCALE 4)
else()
  set(TARN_TEST_TIME_SCALE 1)
endif()

# tarn_test_timeout(<seconds> <test>...): the tests' TIMEOUT, <seconds> in the
# normal build, scaled in this one. Every test with a time-out of its own gets
# it here (or from tarn_add_test): it is recorded for tests.TimeBounds.
function(tarn_test_timeout seconds)
  math(EXPR scaled "${seconds} * ${TARN_TEST_TIME_SCALE}")
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${scaled})
  foreach(test IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY TARN_TEST_TIMEOUTS "${test}=${seconds}")
  endforeach()
endfunction()

# tarn_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [NO_PCH])
# One GoogleTest program; each test suite becomes its own CTest case. Tests run
# offscreen, with the built program folder as the program folder and a
# settings file of their own, so no test touches the user's settings.
# A test whose LIBS are all Qt-free links no Qt (and gets no AUTOMOC). Tests reuse a
# shared precompiled header (gtest, and the common Qt headers for Qt tests);
# NO_PCH builds one without it (a test with compile definitions of its own).
function(tarn_add_test name)
  cmake_parse_arguments(T "NO_PCH" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM T_LIBS REPLACE "^Qt6::Test$" tarn_qt_test)
  add_executable(${name} ${T_SOURCES})
  set(uses_qt OFF)
  # The Qt variant of the one main when the test asks for it, the plain one
  # otherwise.
  if("tarn_gui_test_main" IN_LIST T_LIBS)
    list(REMOVE_ITEM T_LIBS tarn_gui_test_main)
    tarn_gtest_main(qt main)
    set(uses_qt ON)
  else()
    tarn_gtest_main(plain main)
  endif()
  foreach(lib IN LISTS T_LIBS)
    tarn_lib_uses_qt(${lib} lib_qt)
    if(lib_qt)
      set(uses_qt ON)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest ${main})
  tarn_test_settings(${name})
  if(uses_qt)
    tarn_test_waits_lib(waits)
    target_link_libraries(${name} PRIVATE ${TARN_TEST_QT_LIBS} ${waits})
    set(kind qt)
  else()
    set(kind plain)
  endif()
  if(NOT T_NO_PCH)
    tarn_test_pch_host(${kind} host)
    target_precompile_headers(${name} REUSE_FROM ${host})
    tarn_test_warnings(${name})
    # moc's output of a test is small (often empty): loading the header would
    # cost more than it saves.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  add_dependencies(${name} tarn_data)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_property(GLOBAL APPEND PROPERTY TARN_TEST_TIMEOUTS "${name}.*=${T_TIMEOUT}")
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${TARN_TEST_TIME_SCALE}")
  # One CTest case per suite, listed from the program once it is built.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D OUT=${suites} -D NAME=${name}
      -D WORKDIR=${TARN_BIN_DIR} -D TIMEOUT=${T_TIMEOUT} -D PROGRAM_DIR=${TARN_BIN_DIR}
      -D SETTINGS=${CMAKE_BINARY_DIR}/test-settings/${name}.ini
      -P ${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\nelse()\n"
    "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# tarn_qt_free(<target>...): marks logic targets that must not use Qt. The
# layers test (tests/layers) fails when one of their sources, or the header of
# the same name beside it, includes a Qt header, or when the target links Qt.
# Their sources are not scanned by moc (tarn_switch_automoc).
function(tarn_qt_free)
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src IN LISTS sources)
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      set_property(GLOBAL APPEND PROPERTY TARN_QT_FREE_FILES ${src})
      get_filename_component(stem ${src} NAME_WE)
      get_filename_component(folder ${src} DIRECTORY)
      if(EXISTS ${folder}/${stem}.h)
        set_property(GLOBAL APPEND PROPERTY TARN_QT_FREE_FILES ${folder}/${stem}.h)
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TARN_QT_FREE_TARGETS ${target})
  endforeach()
endfunction()

# The one switch of AUTOMOC: run at the end of the configuration (deferred
# from the top CMakeLists.txt), it turns AUTOMOC on for every program and
# library of the build that links a Qt target, directly or through a target
# of this project not marked with tarn_qt_free() (such a target counts as Qt),
# and off for every other one: the targets marked Qt-free, those that link no
# Qt and the hosts of the precompiled headers.
function(tarn_switch_automoc)
  get_property(qt_free GLOBAL PROPERTY TARN_QT_FREE_TARGETS)
  get_property(hosts GLOBAL PROPERTY TARN_PCH_HOSTS)
  tarn_compiled_targets(targets)
  foreach(target IN LISTS targets)
    set(uses_qt OFF)
    if(NOT target IN_LIST qt_free AND NOT target IN_LIST hosts)
      get_target_property(libs ${target} LINK_LIBRARIES)
      foreach(lib IN LISTS libs)
        tarn_lib_uses_qt("${lib}" lib_qt)
        if(lib_qt)
          set(uses_qt ON)
        endif()
      endforeach()
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC ${uses_qt})
  endforeach()
endfunction()

# Every program and library of the build (the targets that compile), in
# <out>.
function(tarn_compiled_targets out)
  tarn_build_targets(found "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets of the build whose TYPE matches <types> (a regular expression),
# in <out>; with folders after it, only those defined below one of them.
function(tarn_build_targets out types)
  set(found "")
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "${types}")
        continue()
      endif()
      set(inside ON)
      if(ARGN)
        set(inside OFF)
        get_target_property(source ${target} SOURCE_DIR)
        foreach(below IN LISTS ARGN)
          cmake_path(IS_PREFIX below "${source}" NORMALIZE under)
          if(under)
            set(inside ON)
          endif()
        endforeach()
      endif()
      if(inside)
        list(APPEND found ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# <item> of a link list without the generator expressions that only wrap a
# library, in <out>: $<LINK_ONLY:x>, $<BUILD_INTERFACE:x>,
# $<BUILD_LOCAL_INTERFACE:x> and a condition $<$<...>:x> count as x (a
# condition may hold, so it counts), $<INSTALL_INTERFACE:x> as nothing (it is
# not in the build). Any other generator expression is left as it is.
function(tarn_unwrap_link_item item out)
  while(TRUE)
    if(item MATCHES "^\\$<(LINK_ONLY|BUILD_INTERFACE|BUILD_LOCAL_INTERFACE):(.*)>$")
      set(item "${CMAKE_MATCH_2}")
    elseif(item MATCHES "^\\$<\\$<[^<>]*>:(.*)>$")
      set(item "${CMAKE_MATCH_1}")
    elseif(item MATCHES "^\\$<INSTALL_INTERFACE:.*>$")
      set(item "")
    else()
      break()
    endif()
  endwhile()
  set(${out} "${item}" PARENT_SCOPE)
endfunction()

# The libraries <target> links, directly or through the libraries it links,
# each as "<library>" or "<library> through <a> -> <b>": the link-time
# closure the linker sees. Generator expressions that only wrap a library
# count as that library (tarn_unwrap_link_item); any other one in the links of
# a target of this project stops the configuration, since it could hide Qt.
function(tarn_link_closure target out)
  set(seen "")
  set(found "")
  set(queue "")
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${prop})
    if(libs)
      foreach(lib IN LISTS libs)
        list(APPEND queue "${lib}|")
      endforeach()
    endif()
  endforeach()
  while(queue)
    list(POP_FRONT queue item)
    string(FIND "${item}" "|" bar REVERSE)
    string(SUBSTRING "${item}" 0 ${bar} lib)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${item}" ${after} -1 via)
    tarn_unwrap_link_item("${lib}" lib)
    if(lib MATCHES "^\\$<")
      # Left wrapped: what it links cannot be told before generation. A
      # target of this project must say it plainly; another package's
      # imported target is only walked for what it says plainly.
      string(REGEX REPLACE "^.* -> " "" owner "${via}")  # the last of the chain holds it
      if(via STREQUAL "")
        set(owner ${target})
      endif()
      get_target_property(imported ${owner} IMPORTED)
      if(NOT imported)
        message(FATAL_ERROR "The layer check cannot follow ${lib}, linked by ${owner}: "
          "link the library plainly, or in $<BUILD_INTERFACE:...>, $<LINK_ONLY:...> or a "
          "plain condition $<$<...>:...>.")
      endif()
      continue()
    endif()
    if(lib STREQUAL "" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(via)
      list(APPEND found "${lib} through ${via}")
    else()
      list(APPEND found "${lib}")
    endif()
    # Qt's own targets end the walk: one of them is enough to say so.
    if(TARGET ${lib} AND NOT lib MATCHES "^Qt[0-9]*::")
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        set(lib ${aliased})
      endif()
      if(via)
        set(next "${via} -> ${lib}")
      else()
        set(next "${lib}")
      endif()
      get_target_property(libs ${lib} INTERFACE_LINK_LIBRARIES)
      if(libs)
        foreach(dep IN LISTS libs)
          list(APPEND queue "${dep}|${next}")
        endforeach()
      endif()
    endif()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# "<target><says><entry>" in <out> for every library of the link closure of
# each target after <says> that matches <regex> (an entry of
# tarn_link_closure: "<library>" or "<library> through <chain>").
function(tarn_links_matching out regex says)
  set(found "")
  foreach(target IN LISTS ARGN)
    tarn_link_closure(${target} closure)
    foreach(entry IN LISTS closure)
      if(entry MATCHES "${regex}")
        list(APPEND found "${target}${says}${entry}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Stops the configuration when a target marked with tarn_qt_free() links Qt,
# directly or through any library it links (a platform target, a window).
function(tarn_check_qt_free_links)
  get_property(targets GLOBAL PROPERTY TARN_QT_FREE_TARGETS)
  tarn_links_matching(bad "^Qt[0-9]*::" " is a Qt-free target but links " ${targets})
  if(bad)
    string(REPLACE ";" "\n  " bad "${bad}")
    message(FATAL_ERROR "Qt-free targets link Qt:\n  ${bad}")
  endif()
endfunction()

# tarn_no_gui(<target>...): marks targets that run without a display (the
# platform core, tarn-fetch and the libraries between them): of Qt they may
# link Qt6::Core and Qt6::SerialPort only, never Qt6::Gui, Qt6::Widgets or a
# module built on them, directly or through any library they link. Checked
# at the end of the configuration with the layer check (tests/layers).
set(TARN_NO_GUI_QT Qt6::Core Qt6::SerialPort)
function(tarn_no_gui)
  set_property(GLOBAL APPEND PROPERTY TARN_NO_GUI_TARGETS ${ARGN})
endfunction()

# Stops the configuration when a target marked with tarn_no_gui() reaches a Qt
# module other than Core and SerialPort.
function(tarn_check_no_gui_links)
  get_property(targets GLOBAL PROPERTY TARN_NO_GUI_TARGETS)
  set(bad "")
  foreach(target IN LISTS targets)
    tarn_link_closure(${target} closure)
    foreach(entry IN LISTS closure)
      if(entry MATCHES "^(Qt[0-9]*::[A-Za-z0-9_]+)")
        if(NOT CMAKE_MATCH_1 IN_LIST TARN_NO_GUI_QT)
          list(APPEND bad "${target} runs without a display but links ${entry}")
        endif()
      endif()
    endforeach()
  endforeach()
  if(bad)
    string(REPLACE ";" "\n  " bad "${bad}")
    message(FATAL_ERROR "Targets without a display link Qt's display modules:\n  ${bad}")
  endif()
endfunction()

# One precompiled header of the Qt Widgets headers the windows share, reused by
# every program and library outside the tests that links Qt Widgets: parsing
# Qt's headers is most of the time of such a file, and one header built once
# takes most of that off each of them. Run at the end of the configuration
# (deferred from the top CMakeLists.txt); the tests have their own (their
# flags differ).
function(tarn_share_widgets_pch)
  set(host tarn_pch_widgets)
  set(source ${CMAKE_BINARY_DIR}/${host}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Host of the windows' precompiled header.\n")
  endif()
  add_library(${host} OBJECT ${source})
  target_link_libraries(${host} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(${host} PRIVATE <QApplication> <QDialog> <QHBoxLayout> <QLabel>
    <QObject> <QPainter> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)
  get_property(test_targets GLOBAL PROPERTY TARN_TEST_TARGETS)
  tarn_compiled_targets(targets)
  foreach(target IN LISTS targets)
    if(target STREQUAL host OR target IN_LIST test_targets)
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    tarn_link_closure(${target} closure)
    list(FILTER closure INCLUDE REGEX "^Qt6::Widgets( |$)")
    if(closure)
      target_precompile_headers(${target} REUSE_FROM ${host})
      # moc's output is small or empty: loading the header costs more.
      get_target_property(folder ${target} SOURCE_DIR)
      get_target_property(bin ${target} BINARY_DIR)
      set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp
        DIRECTORY ${folder} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# tarn_add_shot(<name> <sources...>): a program that draws windows into PNG
# files for scripts/screens. Left out of the default build (no test runs it);
# `all_shots` builds every one (scripts/screens does, and scripts/test in the
# normal build, so that they keep compiling). Link it with target_link_libraries.
function(tarn_add_shot name)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_dependencies(${name} tarn_data)
  add_dependencies(all_shots ${name})
endfunction()

# ---- The floors of our own libraries ---------------------------------------
# Our libraries stand on floors, lowest first; a library links libraries of its
# own floor or of a floor below, never one above. cmake/Floors.cmake places
# each library of src/ and tools/ on its floor, one line each; the check
# (tarn_check_floors, run at the end of the configuration) stops the
# configuration on a link to a floor above (plain, wrapped in a generator
# expression, or through another library), on a library of those folders that
# stands on no floor, and on a placed name that is no library of the build.

# The floors, lowest first.
set(TARN_FLOORS common link_pdf platform subsystems monthly app_tools)

# <floor>'s rank in <out> (0 for the lowest); stops on a floor that is not one.
function(tarn_floor_rank floor out)
  list(FIND TARN_FLOORS "${floor}" rank)
  if(rank LESS 0)
    message(FATAL_ERROR "No floor '${floor}': the floors are ${TARN_FLOORS}")
  endif()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# tarn_floor(<library> <floor>): places one library of ours on its floor.
function(tarn_floor lib floor)
  tarn_floor_rank(${floor} rank)
  get_property(placed GLOBAL PROPERTY TARN_FLOOR_OF_${lib})
  if(placed)
    message(FATAL_ERROR "${lib} is placed twice, on ${placed} and on ${floor}")
  endif()
  set_property(GLOBAL PROPERTY TARN_FLOOR_OF_${lib} ${floor})
  set_property(GLOBAL APPEND PROPERTY TARN_FLOORED ${lib})
endfunction()

# tarn_check_floors(<folders>...): stops the configuration when a library of
# ours links a library of a floor above (directly or through others, a link in
# a generator expression counting as the library it wraps), when one defined
# below <folders> stands on no floor, or when a library of ours links one of
# the build that stands on none.
function(tarn_check_floors)
  # The libraries of every kind, interface ones too, defined below <folders>.
  tarn_build_targets(ours "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$" ${ARGN})
  get_property(helpers GLOBAL PROPERTY TARN_OFF_FLOORS)
  if(helpers)
    list(REMOVE_ITEM ours ${helpers})
  endif()
  get_property(floored GLOBAL PROPERTY TARN_FLOORED)
  set(bad "")
  foreach(lib IN LISTS ours)
    if(NOT lib IN_LIST floored)
      list(APPEND bad "${lib} is a library of ours on no floor: place it (cmake/Floors.cmake)")
    endif()
  endforeach()
  foreach(lib IN LISTS floored)
    if(NOT TARGET ${lib})
      list(APPEND bad "${lib} is placed on a floor but is no library of the build")
      continue()
    endif()
    get_property(floor GLOBAL PROPERTY TARN_FLOOR_OF_${lib})
    tarn_floor_rank(${floor} rank)
    tarn_link_closure(${lib} closure)
    foreach(entry IN LISTS closure)
      set(chain "")
      set(linked "${entry}")
      if(entry MATCHES "^([^ ]+) through (.*)$")
        set(linked "${CMAKE_MATCH_1}")
        set(chain " through ${CMAKE_MATCH_2}")
      endif()
      if(NOT TARGET ${linked})
        continue()
      endif()
      get_target_property(imported ${linked} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(aliased ${linked} ALIASED_TARGET)
      if(aliased)
        set(linked ${aliased})
      endif()
      get_property(other GLOBAL PROPERTY TARN_FLOOR_OF_${linked})
      if(NOT other)
        list(APPEND bad "${lib} (floor ${floor}) links ${linked}${chain}, which stands on no floor")
        continue()
      endif()
      tarn_floor_rank(${other} other_rank)
      if(other_rank GREATER rank)
        list(APPEND bad "${lib} (floor ${floor}) links ${linked} (floor ${other}, above)${chain}")
      endif()
    endforeach()
  endforeach()
  if(bad)
    list(REMOVE_DUPLICATES bad)
    string(REPLACE ";" "\n  " bad "${bad}")
    string(REPLACE ";" ", " floors "${TARN_FLOORS}")
    message(FATAL_ERROR "Links between the floors (${floors}, lowest first):\n  ${bad}")
  endif()
endfunction()

# ---- What the compiler made: the symbol checks -------------------------------
# The checks of tests/layers (tarn_symbol_check) read the symbols of our
# objects; these write what they read.

# tarn_write_symbol_manifest(<file> FOLDERS <folders>... | TARGETS <targets>...
#   [EXCLUDE <targets>...]):
# writes <file> at generate time: for each program and library defined below
# <folders> (or each of <targets>), "target <name> <type> <floor or ->", then
# one "object <path>" line per object of it. A target left out of the
# default build is left out too (its objects are not made by the build), and
# so are the EXCLUDE targets.
function(tarn_write_symbol_manifest file)
  cmake_parse_arguments(PARSE_ARGV 1 manifest "" "" "FOLDERS;TARGETS;EXCLUDE")
  set(targets ${manifest_TARGETS})
  if(manifest_FOLDERS)
    tarn_build_targets(found "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
      ${manifest_FOLDERS})
    list(APPEND targets ${found})
  endif()
  if(manifest_EXCLUDE)
    list(REMOVE_ITEM targets ${manifest_EXCLUDE})
  endif()
  set(content "")
  foreach(t IN LISTS targets)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(excluded AND NOT manifest_TARGETS)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    get_property(floor GLOBAL PROPERTY TARN_FLOOR_OF_${t})
    if(NOT floor)
      set(floor "-")
    endif()
    string(APPEND content "target ${t} ${type} ${floor}\n"
      "$<$<BOOL:$<TARGET_OBJECTS:${t}>>:object $<JOIN:$<TARGET_OBJECTS:${t}>,\nobject >\n>")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()

# tarn_compile_mechanisms_alone(<table> <folders>...): every source of a target
# below <folders> that the table names on a "mechanism" line (a path from the
# source tree, * for any run of characters) is compiled as its own object,
# never in a unity batch with a neighbour, so that a rule's mechanism covers
# its own code only.
function(tarn_compile_mechanisms_alone table)
  file(STRINGS ${table} lines REGEX "^mechanism[ \t]")
  set(patterns "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+--[ \t].*$" "" line "${line}")
    separate_arguments(words UNIX_COMMAND "${line}")
    list(REMOVE_AT words 0 1)
    foreach(w IN LISTS words)
      string(REGEX REPLACE "([.+?^$()|\\[\\]])" "\\\\\\1" re "${w}")
      string(REPLACE "*" ".*" re "${re}")
      list(APPEND patterns "^${re}$")
    endforeach()
  endforeach()
  tarn_build_targets(targets "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" ${ARGN})
  foreach(t IN LISTS targets)
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
      foreach(re IN LISTS patterns)
        if(relative MATCHES "${re}")
          set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
