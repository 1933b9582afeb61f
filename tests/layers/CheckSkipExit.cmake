# Runs PROGRAM (tests/layers/SkipProbe.cpp with one of the test mains): outside
# CI its skipped case makes it end with 77, which CTest reports as a skip;
# under CI=true the same run fails, naming the case and what is missing.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CI ${PROGRAM}
  RESULT_VARIABLE outside OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT outside EQUAL 77)
  message(FATAL_ERROR "Outside CI a skipped case should end the run with 77, not ${outside}:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=true ${PROGRAM}
  RESULT_VARIABLE under OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(under EQUAL 0 OR under EQUAL 77)
  message(FATAL_ERROR "Under CI a skipped case should fail the run, not end it with ${under}:\n${out}")
endif()
if(NOT out MATCHES "the probe's tool is not installed")
  message(FATAL_ERROR "Under CI the failure should say what is missing:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=true ${PROGRAM} --gtest_filter=SkipProbe.Passes
  RESULT_VARIABLE clean OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT clean EQUAL 0)
  message(FATAL_ERROR "A run without a skip should pass under CI, not end with ${clean}:\n${out}")
endif()
message(STATUS "${PROGRAM}: 77 outside CI, a failure under CI")
