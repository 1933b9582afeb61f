# The program's icon, one drawing for every place it shows: packaging/tarnscope.svg
# drawn as PNG in the usual sizes by rsvg-convert when CMake configures (again
# when the SVG changes). The package installs the SVG and the PNGs in the icon
# theme (cmake/Package.cmake); the program carries the same PNGs as the Qt
# resource TARN_ICON_QRC (src/platform/ProgramIcon), for a theme without it.
#   TARN_ICON_SIZES  the sizes, in pixels
#   TARN_ICON_DIR    <size>x<size>/tarnscope.png under it
#   TARN_ICON_QRC    the resource file, ":/icons/tarnscope-<size>.png"

set(TARN_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/tarnscope.svg)
set(TARN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TARN_ICON_DIR ${CMAKE_BINARY_DIR}/packaging/icons)
set(TARN_ICON_QRC ${TARN_ICON_DIR}/tarnscope.qrc)
find_program(TARN_RSVG rsvg-convert REQUIRED)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARN_ICON_SVG})

set(qrc "<RCC>\n  <qresource prefix=\"/icons\">\n")
foreach(size IN LISTS TARN_ICON_SIZES)
  set(png ${TARN_ICON_DIR}/${size}x${size}/tarnscope.png)
  if(NOT EXISTS ${png} OR ${TARN_ICON_SVG} IS_NEWER_THAN ${png})
    file(MAKE_DIRECTORY ${TARN_ICON_DIR}/${size}x${size})
    execute_process(COMMAND ${TARN_RSVG} -w ${size} -h ${size} ${TARN_ICON_SVG} -o ${png}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  string(APPEND qrc "    <file alias=\"tarnscope-${size}.png\">${size}x${size}/tarnscope.png</file>\n")
endforeach()
string(APPEND qrc "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${TARN_ICON_QRC} CONTENT "${qrc}" @ONLY)
