# Installs the "desktop" and "help" components into PREFIX and checks that every file is where
# the desktop and quorview look for it.
file(REMOVE_RECURSE ${PREFIX})
foreach(component desktop help)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                          --component ${component}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install of component ${component} failed: ${rc}")
  endif()
endforeach()

set(expected
  ${DATADIR}/applications/${APP_ID}.desktop
  ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
  ${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg
  ${DATADIR}/icons/hicolor/128x128/apps/${APP_ID}.png
  ${DATADIR}/icons/hicolor/256x256/apps/${APP_ID}.png
  ${DATADIR}/quorvane/help/topic1040.htm
  ${DATADIR}/quorvane/help/topic2231.htm
  ${DATADIR}/quorvane/help/tutquor.htm)
foreach(topic 2151 2171 2182 2192 2205 2214 2216 2229 2230 2232)
  list(APPEND expected ${DATADIR}/quorvane/help/topic${topic}.htm)
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net ${PREFIX}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "appstreamcli validate-tree failed:\n${out}")
  endif()
endif()
message(STATUS "installed layout complete under ${PREFIX}")
