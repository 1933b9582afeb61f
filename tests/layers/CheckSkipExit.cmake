cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM (tests/layers/SkipProbe.cpp with one of the test mains), one
# suite at a time, under each spelling of CI: outside CI a skipped or
# switched-off case ends the run with 77, which CTest reports as a skip;
# under CI (CI=true or CI=1, in any case) the same run fails, naming the case
# and, for TARN_MISSING, what is missing; a run without a skip passes.
#   filter                       CI ("-": unset)  exit  output ("-": any)
set(runs
  "SkipProbe.LacksATool"         "-"      77    "-"
  "SkipProbe.LacksATool"         "true"   fail  "the probe's tool is not installed"
  "SkipProbe.LacksATool"         "1"      fail  "the probe's tool is not installed"
  "MainProbe.*"                  "-"      77    "-"
  "MainProbe.*"                  "false"  77    "-"
  "MainProbe.*"                  "0"      77    "-"
  "MainProbe.*"                  "true"   fail  "Skipped under CI, where every case must run:[ \n]+MainProbe.SkipsOnItsOwn"
  "MainProbe.*"                  "1"      fail  "Skipped under CI, where every case must run:[ \n]+MainProbe.SkipsOnItsOwn"
  "MainProbe.*"                  "TRUE"   fail  "MainProbe.SkipsOnItsOwn"
  "DisabledProbe.*"              "-"      77    "-"
  "DisabledProbe.*"              "true"   fail  "DisabledProbe.DISABLED_SwitchedOff [(]switched off by its name[)]"
  "DisabledProbe.*"              "1"      fail  "DisabledProbe.DISABLED_SwitchedOff [(]switched off by its name[)]"
  "SkipProbe.Passes"             "true"   0     "-"
  "SkipProbe.Passes"             "1"      0     "-"
  "SkipProbe.Passes"             "-"      0     "-")
set(failures "")
while(runs)
  list(POP_FRONT runs filter ci expected output)
  if(ci STREQUAL "-")
    set(env --unset=CI)
    set(under "outside CI")
  else()
    set(env CI=${ci})
    set(under "with CI=${ci}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} --gtest_filter=${filter}
    RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "fail")
    set(ok FALSE)
    if(NOT got EQUAL 0 AND NOT got EQUAL 77)
      set(ok TRUE)
    endif()
  else()
    set(ok FALSE)
    if(got EQUAL expected)
      set(ok TRUE)
    endif()
  endif()
  if(ok AND NOT output STREQUAL "-" AND NOT out MATCHES "${output}")
    set(ok FALSE)
    set(got "${got}, without \"${output}\"")
  endif()
  if(NOT ok)
    string(APPEND failures "  ${filter} ${under}: expected ${expected}, got ${got}\n${out}\n")
  endif()
endwhile()
if(failures)
  message(FATAL_ERROR "The test main ends a skip wrongly:\n${failures}")
endif()
message(STATUS "${PROGRAM}: 77 outside CI, a failure naming the case under CI=true and CI=1")
