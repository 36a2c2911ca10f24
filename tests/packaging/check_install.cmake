# `cmake --install` into a scratch prefix puts every file in place, and the
# installed desktop entry, metainfo and icon agree with each other.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/check_tree.cmake)

set(ENV{DESTDIR} "")
file(REMOVE_RECURSE ${SCRATCH})
run_install(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/prefix)
check_tree(${SCRATCH}/prefix)
run(${APPSTREAMCLI} validate-tree --no-net ${SCRATCH}/prefix)

# The installed programs run from their new place; codes needs no input.
if("codes" IN_LIST PROGRAMS)
  run(${SCRATCH}/prefix/bin/codes INPUT_FILE /dev/null)
endif()
file(REMOVE_RECURSE ${SCRATCH})
