# Node.js runs the page's build script and its tests. The oldest version the
# page's npm packages run on is package.json's "engines" (Debian 12's nodejs
# is 18); an older or missing one stops the configuration with that version.
file(READ ${PROJECT_SOURCE_DIR}/web/package.json kestrin_web_package)
string(JSON kestrin_node_wanted GET "${kestrin_web_package}" engines node)
string(REGEX MATCH "[0-9]+" kestrin_node_minimum "${kestrin_node_wanted}")
find_program(NODE node)
set(kestrin_node_found "none")
set(kestrin_node_major 0)
if(NODE)
  execute_process(COMMAND ${NODE} --version OUTPUT_VARIABLE kestrin_node_found
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(kestrin_node_found MATCHES "^v([0-9]+)\\.")
    set(kestrin_node_major ${CMAKE_MATCH_1})
  endif()
endif()
if(kestrin_node_major LESS kestrin_node_minimum)
  message(FATAL_ERROR "The browser page needs Node.js ${kestrin_node_minimum} or newer "
    "(Debian's nodejs package); found: ${kestrin_node_found}")
endif()
