# Fails when a program builds a bare QApplication: every program that shows a
# window builds a PanelApplication, which applies the window rules (first
# focus, visible focus, fit to the screen). Also fails when it finds no
# PanelApplication at all, so that a moved source tree cannot pass unread.
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tools/*.cpp ${ROOT}/tests/*.cpp
  ${ROOT}/tests/*.h ${ROOT}/bench/*.cpp)
set(bad "")
set(users 0)
foreach(f IN LISTS files)
  if(f MATCHES "/src/platform/WindowRules\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "(^|[^A-Za-z_:])QApplication[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*[({]|new[ \t]+QApplication[ \t]*[({]")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
  file(STRINGS ${f} uses REGEX "PanelApplication[ \t]+[A-Za-z_]")
  if(uses)
    math(EXPR users "${users} + 1")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "A bare QApplication skips the window rules; build a tarn::PanelApplication "
    "(platform/WindowRules.h):\n${bad}")
endif()
if(users EQUAL 0)
  message(FATAL_ERROR "No PanelApplication found under ${ROOT}")
endif()
message(STATUS "${users} programs build a PanelApplication")
