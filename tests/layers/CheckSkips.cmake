# Fails when a source of the project skips a test by itself (GTEST_SKIP,
# QSKIP) instead of through TARN_MISSING (tests/support/Ci.h), the one macro
# that names what is missing and turns the skip into a failure under CI.
# Input: SOURCE_DIR. The files are listed when the check runs, so a file added
# since the configuration is checked too.
set(allowed ${SOURCE_DIR}/tests/support/Ci.h)
set(files "")
foreach(folder IN ITEMS src tests tools bench)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h
    ${SOURCE_DIR}/${folder}/*.hpp ${SOURCE_DIR}/${folder}/*.cc)
  list(APPEND files ${found})
endforeach()
list(REMOVE_ITEM files ${allowed})
set(bad "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "(^|[^A-Za-z0-9_])(GTEST_SKIP|QSKIP)([^A-Za-z0-9_]|$)")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    # A line that only speaks of the macros in a comment is no skip.
    if(line MATCHES "^//")
      continue()
    endif()
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    list(APPEND bad "${rel}: ${line}")
  endforeach()
endforeach()
list(LENGTH files count)
if(bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "Skips that do not go through TARN_MISSING (tests/support/Ci.h), "
    "which names what is missing and fails under CI:\n  ${bad}")
endif()
message(STATUS "${count} files checked: every skip goes through TARN_MISSING")
