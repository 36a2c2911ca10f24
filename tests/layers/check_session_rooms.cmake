# Fails when a room of the session (every file of session/ but the session
# itself) includes session/session.h: the session owns its rooms and calls
# them, and no room reaches back up to it.
# Usage: cmake -DSOURCE_DIR=<project> -P check_session_rooms.cmake
set(offenders "")
file(GLOB sources "${SOURCE_DIR}/session/*.h" "${SOURCE_DIR}/session/*.cpp")
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME_WE)
  if(name STREQUAL "session")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"session/session\\.h\"")
  foreach(line IN LISTS includes)
    list(APPEND offenders "${source}: ${line}")
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " shown)
  message(FATAL_ERROR "A room of the session includes the session:\n  ${shown}")
endif()
