# Fails when a source of the program or its tools names QSerialPort outside
# src/platform/SerialPort: every serial port is opened there, so every opener
# (the panel's link, the port list's probe, tarn-fetch) takes the same port
# lock and reports a port held by another program the same way.
#   cmake -DSOURCE_DIR=... -P CheckOnePortOpener.cmake
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
set(bad "")
foreach(f IN LISTS files)
  if(f MATCHES "/src/platform/SerialPort\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "QSerialPort")
  if(lines)
    list(APPEND bad "${f}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "Serial ports opened outside src/platform/SerialPort (open them through tarn::SerialPort):\n  ${bad}")
endif()
list(LENGTH files count)
message(STATUS "${count} files checked: one serial port opener")
