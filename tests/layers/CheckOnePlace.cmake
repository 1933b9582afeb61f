# Rules that live in one mechanism, and the files allowed to hold it: a new
# file of src/ or tools/ that goes around one fails this check, naming it.
#   cmake -DSOURCE=<source dir> -P CheckOnePlace.cmake
#
# - where the controller database file is: ControllerDatabaseFile() of
#   src/platform/ProgramFolder (the user's data folder, TARN_PROGRAM_DIR, a
#   build tree's older database); no other file puts TarnControl.db in a
#   folder of its own choosing;
# - the program's icon: ProgramIcon() (the theme's, else the package's drawing
#   built in), set once for every window by the main window; no other window
#   makes a tray icon, and only the windows listed set an icon of their own.
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources RELATIVE ${SOURCE}
  ${SOURCE}/src/*.h ${SOURCE}/src/*.cpp ${SOURCE}/tools/*.h ${SOURCE}/tools/*.cpp)

# rule name | regular expression | files allowed to match (relative, split by ",")
set(rules
  "database file|kControllerDatabaseFile|TarnControl\\.db\"|fileIn\\(|src/platform/ProgramFolder.cpp,src/platform/ControllerDatabase.h,src/platform/ControllerDatabase.cpp"
  "tray icon|QSystemTrayIcon\\(|src/panel/frmPannello.cpp"
  "window icon|setWindowIcon\\(|src/panel/frmPannello.cpp,src/panel/frmSplash.cpp,src/monthly/frmCourbesMensile.cpp"
)

set(failures "")
foreach(rule IN LISTS rules)
  # The fields are split on the last two "|" (the expression may hold "|").
  string(FIND "${rule}" "|" first)
  string(FIND "${rule}" "|" last REVERSE)
  string(SUBSTRING "${rule}" 0 ${first} name)
  math(EXPR start "${first} + 1")
  math(EXPR length "${last} - ${start}")
  string(SUBSTRING "${rule}" ${start} ${length} regex)
  math(EXPR start "${last} + 1")
  string(SUBSTRING "${rule}" ${start} -1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  foreach(f IN LISTS sources)
    if(f IN_LIST allowed)
      continue()
    endif()
    file(STRINGS ${SOURCE}/${f} hits REGEX "${regex}")
    if(hits)
      list(GET hits 0 hit)
      string(STRIP "${hit}" hit)
      string(APPEND failures "  ${name}: ${f}: ${hit}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "A file goes around the one place of a rule:\n${failures}")
endif()
message(STATUS "Every file goes through the one place of each rule (${CMAKE_CURRENT_LIST_FILE})")
