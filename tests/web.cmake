# The browser and Node builds.  The trace's float text is checked natively
# (libraries without to_chars for float use it); the web label builds the
# Node build and the site once (web_build) and checks them.
target_sources(velmora_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/test_float_text.cpp)

add_test(NAME web_build COMMAND ${CMAKE_SOURCE_DIR}/web.sh build)
set_tests_properties(web_build PROPERTIES LABELS web TIMEOUT 1800 FIXTURES_SETUP web_site
  RUN_SERIAL TRUE)

# Every demo's trace, user.dat and exit status from the Node build are the
# native build's, byte for byte.
add_test(NAME web_node_traces
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/node_traces.sh $<TARGET_FILE:velmora>
          ${CMAKE_BINARY_DIR}/data.bin ${CMAKE_SOURCE_DIR})
set_tests_properties(web_node_traces PROPERTIES LABELS web TIMEOUT 600 FIXTURES_REQUIRED web_site)

# The site in Debian's chromium: the title's pixels, a round played, the
# records after a reload, one tab at a time, a clean console.
add_test(NAME web_browser
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/browser_test.sh ${CMAKE_SOURCE_DIR}
          $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/data.bin)
set_tests_properties(web_browser PROPERTIES LABELS web TIMEOUT 300 FIXTURES_REQUIRED web_site)
