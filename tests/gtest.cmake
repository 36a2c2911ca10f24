# kestrin_add_gtest(name source... LIBS lib...): one GoogleTest executable.
# Natively its cases are registered with CTest one by one. Built for the
# page's core (Emscripten) it is a Node program with the options
# node_program_options, which tests/web runs.
function(kestrin_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock kestrin_warnings)
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${node_program_options})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endif()
endfunction()
