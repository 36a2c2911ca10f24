# Fails when a front-end that only draws (the window, the page's binding)
# includes the machine or the program text itself: what it shows comes from
# the session (session/), and of the program text it reads only the rules of
# program files (program_text/text_file.h).
# Usage: cmake -DSOURCE_DIR=<project> -P check_front_ends_draw_only.cmake
set(offenders "")
file(GLOB_RECURSE sources "${SOURCE_DIR}/ui/*.h" "${SOURCE_DIR}/ui/*.cpp" "${SOURCE_DIR}/web/*.cpp")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(machine|program_text)/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"program_text/text_file\\.h\"")
      list(APPEND offenders "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " shown)
  message(FATAL_ERROR "A front-end includes below the session:\n  ${shown}")
endif()
