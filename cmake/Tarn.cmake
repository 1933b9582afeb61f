# Helpers shared by every folder of the build.

function(tarn_add_subdirs parent)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${parent} ${CMAKE_SOURCE_DIR}/${parent}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt)
      add_subdirectory(${parent}/${child})
    endif()
  endforeach()
endfunction()

# tarn_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; each TEST becomes its own CTest case. Tests run
# offscreen, with the built program folder as the program folder and a
# settings file of their own, so no test touches the user's settings.
function(tarn_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARN_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARN_BIN_DIR="${TARN_BIN_DIR}")
  add_dependencies(${name} tarn_data)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${TARN_BIN_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARN_PROGRAM_DIR=${TARN_BIN_DIR};TARN_SETTINGS=${CMAKE_BINARY_DIR}/test-settings/${name}.ini;LC_ALL=C.UTF-8")
endfunction()

# tarn_qt_free(<target>...): marks logic targets that must not use Qt. The
# layers test (tests/layers) fails when one of their sources, or the header of
# the same name beside it, includes a Qt header, or when the target links Qt.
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
