# The build refuses a game file that includes past platform/platform.h
# (tools/check_includes.cmake); this runs the check on a small tree of
# allowed and refused includes.
add_test(NAME game_includes_check
  COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/tools/check_includes.cmake
    -DFIXTURE=${CMAKE_CURRENT_SOURCE_DIR}/include_check
    -P ${CMAKE_CURRENT_SOURCE_DIR}/include_check/expect.cmake)
set_tests_properties(game_includes_check PROPERTIES LABELS quick TIMEOUT 60)
