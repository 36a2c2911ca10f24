# The Debian package holds every file under its prefix and depends on the
# run-time libraries its programs link.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/check_tree.cmake)

file(REMOVE_RECURSE ${SCRATCH})
run_install(${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${SCRATCH})
file(GLOB debs ${SCRATCH}/kestrin_*.deb)
list(LENGTH debs found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "cpack made ${found} packages: ${debs}")
endif()

run(dpkg -x ${debs} ${SCRATCH}/root)
check_tree(${SCRATCH}/root${PACKAGE_PREFIX})

execute_process(COMMAND dpkg-deb -f ${debs} Package Depends
  OUTPUT_VARIABLE fields RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read the control fields of ${debs}")
endif()
set(libraries libc6 libstdc\\+\\+6)
if("Kestrin" IN_LIST PROGRAMS)
  # Linked by the window, and loaded by Qt as plugins.
  list(APPEND libraries libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins)
endif()
if(NOT fields MATCHES "Package: kestrin\n")
  message(FATAL_ERROR "unexpected control fields:\n${fields}")
endif()
foreach(library IN LISTS libraries)
  if(NOT fields MATCHES "Depends:.*[ ,]${library}[ ,(\n]")
    message(FATAL_ERROR "Depends lacks ${library}:\n${fields}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
