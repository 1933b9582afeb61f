cmake_minimum_required(VERSION 3.25)
# Configures and builds the probe project of the floors by symbol
# (probe-floors), then runs the floor check over its libraries: exactly the
# libraries listed in its expected-refusals.txt must be refused, each on its
# symbol.
#   SOURCE GENERATOR CXX TARN_CMAKE_DIR  the project, how to build it (in a folder of its own, removed)
#   CHECK FLOORS                           tarn_symbol_check, the floors (lowest first, ",")
include(${CMAKE_CURRENT_LIST_DIR}/FreshFolder.cmake)
tarn_fresh_folder(BINARY tarn-probe-floors)
foreach(step IN ITEMS configure build)
  if(step STREQUAL "configure")
    set(command ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
      -DTARN_CMAKE_DIR=${TARN_CMAKE_DIR})
  else()
    set(command ${CMAKE_COMMAND} --build ${BINARY} --parallel 2)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    file(REMOVE_RECURSE ${BINARY})
    message(FATAL_ERROR "The probe project did not ${step}:\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${CHECK} floors ${FLOORS} ${BINARY}/symbols.txt ${SOURCE}/expected-refusals.txt
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${BINARY})
message("${out}")
if(failed)
  message(FATAL_ERROR "The floor check did not refuse exactly the expected libraries")
endif()
