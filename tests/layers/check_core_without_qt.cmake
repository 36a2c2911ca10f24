# Fails when a source file of the core (the machine, the program text, the
# session) includes a Qt header: the window and the browser page share this
# code, so it may use the standard library only.
# Usage: cmake -DSOURCE_DIR=<project> -P check_core_without_qt.cmake
set(offenders "")
foreach(folder machine program_text session)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|qt|Qt)")
    if(includes)
      list(APPEND offenders "${source}: ${includes}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " shown)
  message(FATAL_ERROR "The core includes Qt:\n  ${shown}")
endif()
