# The version of a build, in Debian's form, from the release of project() in
# the top CMakeLists.txt and the commit the source tree stands on:
#
#   2.1.5                              the release itself: a tree without git
#                                      (a source tarball), or HEAD tagged v2.1.5
#   2.1.5+git20261216.170512.0a1b2c3   a build between releases: the commit's
#                                      day and time (UTC) and its short hash
#
# dpkg sorts "+git..." above the release it follows and below the next one,
# and two commits by their committer time: the time of day stands before the
# hash, so that two landings of one day sort in their order, not by hash.
#
# In a build: include(cmake/Version.cmake), then tarn_build_version(VAR) sets
# VAR and makes the configuration run again when HEAD moves (a commit, a
# checkout, a merge), so the version follows the tree without a rebuild of
# anything but what prints it.
#
# As a script (the tests):
#   cmake -DTARN_SOURCE=DIR -DTARN_RELEASE=2.1.5 -P cmake/Version.cmake
# prints the version of the tree DIR;
#   cmake -DTARN_RELEASE=2.1.5 -DTARN_COMMIT=20261216.170512.0a1b2c3 -P cmake/Version.cmake
# prints the name a build of that commit gets.

# The version's name for a release and a commit ("yyyymmdd.hhmmss.hash"; empty:
# the release itself).
function(tarn_version_name out release commit)
  if(commit STREQUAL "")
    set(${out} "${release}" PARENT_SCOPE)
  else()
    set(${out} "${release}+git${commit}" PARENT_SCOPE)
  endif()
endfunction()

# The commit part of the version of the git tree `source` ("" when `source`
# is no git work tree of its own, or HEAD is the release's tag v<release>).
# `files` gets the git files whose change moves HEAD.
function(tarn_git_commit out files source release)
  set(${out} "" PARENT_SCOPE)
  set(${files} "" PARENT_SCOPE)
  find_program(TARN_GIT git)
  if(NOT TARN_GIT)
    return()
  endif()
  # Only the tree's own repository: a tarball unpacked inside another
  # repository (a home folder kept in git) is no commit of this project.
  execute_process(COMMAND ${TARN_GIT} -C ${source} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${source}" real)
  if(NOT top STREQUAL real)
    return()
  endif()
  # The files that change when HEAD moves: HEAD itself (a checkout, a detached
  # HEAD), the branch's ref (a commit) and the packed refs.
  set(watched)
  execute_process(COMMAND ${TARN_GIT} -C ${source} symbolic-ref -q HEAD
    OUTPUT_VARIABLE ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(name HEAD ${ref} packed-refs)
    execute_process(COMMAND ${TARN_GIT} -C ${source} rev-parse --path-format=absolute --git-path ${name}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(path AND EXISTS "${path}")
      list(APPEND watched "${path}")
    endif()
  endforeach()
  set(${files} "${watched}" PARENT_SCOPE)
  execute_process(COMMAND ${TARN_GIT} -C ${source} describe --exact-match --tags --match "v${release}" HEAD
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE untagged)
  if(NOT untagged)
    return()
  endif()
  # The committer's time, in UTC: the time the commit landed where it is.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
      ${TARN_GIT} -C ${source} log -1 --abbrev=7 --date=format-local:%Y%m%d.%H%M%S --format=%cd.%h
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT commit MATCHES "^[0-9]+\\.[0-9]+\\.[0-9a-f]+$")
    return()
  endif()
  set(${out} "${commit}" PARENT_SCOPE)
endfunction()

# The version of this build into `out` (and TARN_VERSION_COMMIT: the commit
# part, empty for a release), the configuration run again when HEAD moves.
macro(tarn_build_version out)
  tarn_git_commit(TARN_VERSION_COMMIT _tarn_git_files ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
  tarn_version_name(${out} ${PROJECT_VERSION} "${TARN_VERSION_COMMIT}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tarn_git_files})
  unset(_tarn_git_files)
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED TARN_RELEASE)
    message(FATAL_ERROR "usage: cmake -DTARN_RELEASE=X.Y.Z (-DTARN_SOURCE=DIR | -DTARN_COMMIT=C) -P Version.cmake")
  endif()
  if(DEFINED TARN_SOURCE)
    tarn_git_commit(TARN_COMMIT files ${TARN_SOURCE} ${TARN_RELEASE})
  endif()
  tarn_version_name(version ${TARN_RELEASE} "${TARN_COMMIT}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
endif()
