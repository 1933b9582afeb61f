# tarn_fresh_folder(<out> <prefix>): a new empty folder under the run's
# temporary folder ($TMPDIR, else /tmp), for a probe project's build. A
# folder of the build tree would be shared by two suites run at once (the
# load run), which then build into each other's files. The caller removes it.
function(tarn_fresh_folder out prefix)
  set(base "$ENV{TMPDIR}")
  if(base STREQUAL "")
    set(base /tmp)
  endif()
  foreach(attempt RANGE 20)
    string(RANDOM LENGTH 10 tag)
    set(folder "${base}/${prefix}-${tag}")
    if(NOT EXISTS "${folder}")
      file(MAKE_DIRECTORY "${folder}")
      set(${out} "${folder}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no new folder could be made under ${base}")
endfunction()
