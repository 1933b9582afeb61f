# Run after a test program is built: lists its GoogleTest suites and writes
# one CTest case per suite (the program run with --gtest_filter=Suite.*).
# A suite's cases share one process, so a Qt program starts once per suite
# rather than once per case, while the suites still run side by side. A suite
# whose cases passed but one was skipped ends with 77 (tests/support/GTestMain.cpp),
# which CTest reports as skipped rather than passed.
#
# Input: PROGRAM, OUT, NAME, WORKDIR, TIMEOUT, SETTINGS, PROGRAM_DIR.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # A suite line starts in column 1 and ends with "." (a typed or
  # parameterised suite carries a comment after it).
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(test "${NAME}.${suite}")
  string(APPEND script
    "add_test([=[${test}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " TIMEOUT ${TIMEOUT} SKIP_RETURN_CODE 77 ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;TARN_PROGRAM_DIR=${PROGRAM_DIR};"
    "TARN_SETTINGS=${SETTINGS};LC_ALL=C.UTF-8]==])\n")
endforeach()
if(suites STREQUAL "")
  string(APPEND script "add_test([=[${NAME}_NO_TESTS]=] [==[${PROGRAM}]==] --gtest_list_tests)\n"
    "set_tests_properties([=[${NAME}_NO_TESTS]=] PROPERTIES WILL_FAIL TRUE)\n")
endif()
file(WRITE "${OUT}" "${script}")
