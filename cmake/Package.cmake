# The installed layout and the Debian package (scripts/package).
#
#   bin/                     the programs of TARN_PROGRAMS (tarnscope, tarn-fetch,
#                            tarn-report, tarn-sim, tarn-demo-setup) and the
#                            script tarn-demo
#   share/tarnscope/         the read-only data of data/ (Fonts/, the message
#                            tables, Parlist.txt, Sinottico/, Logo.png), found by
#                            ProgramFolder() as ../share/tarnscope from bin/
#   share/applications/      tarnscope.desktop
#   share/metainfo/          the AppStream description
#   share/icons/hicolor/     the icon, as SVG and as PNG in the usual sizes
#   share/man/man1/          the manual pages, compressed
#   share/doc/tarnscope/     copyright, changelog.gz
#   lib/systemd/user/        tarn-fetch@.service, tarn-fetch@.timer,
#                            tarn-report@.service, tarn-report@.timer (under the
#                            prefix: /usr/lib/systemd/user in the package)
#
# Nothing is written there at run time: the controller database goes to the
# user's data folder (src/platform/ProgramFolder.h).

include(GNUInstallDirs)

set(TARN_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TARN_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(TARN_APPSTREAM_ID org.tarnscope.TarnScope)

# The package's changelog, in Debian's form: packaging/changelog holds the
# releases, newest first; its newest entry must be the release of project()
# (a release raises both), and its day is the release's (AppStream's release).
# A build between releases installs it under an entry of its own for its
# commit, dated by the commit, so that the installed changelog's newest
# version is the package's.
find_program(TARN_DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARN_PACKAGING_DIR}/changelog)
foreach(field Version Timestamp)
  execute_process(COMMAND ${TARN_DPKG_PARSECHANGELOG} -l ${TARN_PACKAGING_DIR}/changelog -S ${field}
    OUTPUT_VARIABLE TARN_CHANGELOG_${field} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT TARN_CHANGELOG_Version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's newest entry is ${TARN_CHANGELOG_Version}, project() says "
    "${PROJECT_VERSION}: a release raises both (docs/development.md, \"Versions\")")
endif()
execute_process(COMMAND date -u -d @${TARN_CHANGELOG_Timestamp} +%F
  OUTPUT_VARIABLE TARN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(READ ${TARN_PACKAGING_DIR}/changelog TARN_CHANGELOG)
if(TARN_VERSION_COMMIT MATCHES "^([0-9][0-9][0-9][0-9])([0-9][0-9])([0-9][0-9])\\.([0-9][0-9])([0-9][0-9])([0-9][0-9])\\.(.+)$")
  execute_process(COMMAND date -u -R -d
      "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3} ${CMAKE_MATCH_4}:${CMAKE_MATCH_5}:${CMAKE_MATCH_6} UTC"
    OUTPUT_VARIABLE day OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(TARN_CHANGELOG "tarnscope (${TARN_VERSION}) UNRELEASED; urgency=medium

  * A build between releases: commit ${CMAKE_MATCH_7}, after ${PROJECT_VERSION}.

 -- ${TARN_MAINTAINER}  ${day}

${TARN_CHANGELOG}")
endif()
# Written only when its text changes, so that an unchanged version rebuilds nothing.
file(WRITE ${TARN_PACKAGING_OUT}/changelog.new "${TARN_CHANGELOG}")
configure_file(${TARN_PACKAGING_OUT}/changelog.new ${TARN_PACKAGING_OUT}/changelog COPYONLY)

# One manual page per installed program.
set(TARN_MAN_PAGES)
foreach(program IN LISTS TARN_PROGRAMS ITEMS tarn-demo)
  list(APPEND TARN_MAN_PAGES ${program}.1)
endforeach()

foreach(file ${TARN_MAN_PAGES} copyright)
  configure_file(${TARN_PACKAGING_DIR}/${file} ${TARN_PACKAGING_OUT}/${file} @ONLY)
endforeach()
configure_file(${TARN_PACKAGING_DIR}/tarnscope.metainfo.xml
  ${TARN_PACKAGING_OUT}/${TARN_APPSTREAM_ID}.metainfo.xml @ONLY)

# Manual pages and the changelog compressed as Debian keeps them (-n: no name
# nor time in the header, so the same text gives the same file).
set(compressed)
foreach(file ${TARN_MAN_PAGES} changelog)
  add_custom_command(OUTPUT ${TARN_PACKAGING_OUT}/${file}.gz
    COMMAND gzip -9nc ${TARN_PACKAGING_OUT}/${file} > ${TARN_PACKAGING_OUT}/${file}.gz
    DEPENDS ${TARN_PACKAGING_OUT}/${file}
    COMMENT "Compressing ${file}")
  list(APPEND compressed ${TARN_PACKAGING_OUT}/${file}.gz)
endforeach()

add_custom_target(tarn_package_files ALL DEPENDS ${compressed})

# What a user runs, built alone by scripts/run and scripts/package: the
# programs, their data and the package's files. The installation and the
# package build nothing themselves (no test program is built for them).
add_custom_target(tarn_programs DEPENDS ${TARN_PROGRAMS} tarn_data tarn_package_files tarn_demo_script)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS ${TARN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/demo/tarn-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnscope)
install(FILES ${TARN_PACKAGING_DIR}/tarnscope.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARN_PACKAGING_OUT}/${TARN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARN_PACKAGING_DIR}/tarnscope.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS TARN_ICON_SIZES)
  install(FILES ${TARN_ICON_DIR}/${size}x${size}/tarnscope.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(man_gz ${TARN_MAN_PAGES})
list(TRANSFORM man_gz PREPEND ${TARN_PACKAGING_OUT}/)
list(TRANSFORM man_gz APPEND .gz)
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The user units of tarn-fetch and tarn-report (systemctl --user), where systemd looks for a
# package's user units: the service names the program by its installed path,
# known only when installing (cpack installs under /usr).
install(CODE "
  set(TARN_FETCH_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarn-fetch\")
  set(TARN_REPORT_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarn-report\")
  foreach(unit tarn-fetch@.service tarn-fetch@.timer tarn-report@.service tarn-report@.timer)
    configure_file(${TARN_PACKAGING_DIR}/\${unit}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/\${unit}\" @ONLY)
  endforeach()")
install(FILES ${TARN_PACKAGING_OUT}/copyright ${TARN_PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnscope)

# The Debian package: tarnscope_<version>_<architecture>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnscope)
set(CPACK_PACKAGE_VERSION ${TARN_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "supervision panel for Tarn Control hot-water controllers")
set(CPACK_PACKAGE_DESCRIPTION
"TarnScope is the desktop panel a maintenance technician uses on site with a
Tarn Control hot-water production controller. It keeps a list of
controllers, connects to one over a serial line (RS-232 or a USB virtual COM
port) or a telephone modem, and mirrors the board's front panel: display,
lamps and keypad.

It downloads the board's events and daily history into files, draws day,
live and monthly curves, shows the installation synoptic with live values and
writes monthly statistics reports as PDF documents. The package also holds
tarn-fetch, which downloads the history every night without a window,
tarn-report, which writes every month's statistics report without a window
(both with systemd user units to schedule them), tarn-sim, a simulated board on a
pseudo-terminal, and tarn-demo, which starts it and the panel connected to
it, for trying the panel without a controller.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found from the binaries: Qt's own boxes in the
# system's language, and xdg-open for the finished reports.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
