cmake_minimum_required(VERSION 3.25)
# Fails when a line matching REGEX stands in a source file under ROOT's src/
# and tools/ other than the ALLOWED ones (paths from ROOT, separated by "|"):
# the one mechanism a rule lives in is the only place that may do the thing.
# WHAT names the rule in the failure.
file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
string(REPLACE "|" ";" allowed "${ALLOWED}")
set(bad "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  if(rel IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "${REGEX}")
  if(lines)
    list(APPEND bad "${rel}: ${lines}")
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "${WHAT}; only ${ALLOWED} may:\n${bad}")
endif()
list(LENGTH files count)
message(STATUS "${count} files checked: ${WHAT}")
