cmake_minimum_required(VERSION 3.25)
# Configures the layers' probe project (tests/layers/probe) with one PROBE in a
# folder of its own, prints what CMake said (the tests match it) and removes
# the folder; fails when the configuration failed.
#   SOURCE GENERATOR TARN_CMAKE_DIR PROBE
include(${CMAKE_CURRENT_LIST_DIR}/FreshFolder.cmake)
tarn_fresh_folder(binary tarn-probe-${PROBE})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${binary} -G ${GENERATOR}
    -DTARN_CMAKE_DIR=${TARN_CMAKE_DIR} -DPROBE=${PROBE}
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${binary})
message("${out}")
if(failed)
  message(FATAL_ERROR "The probe project did not configure")
endif()
