# The long windowed run: ten minutes of random play at 60 frames per second
# in a real window, resident memory sampled every five seconds and flat from
# the first minute on (tools/perf/longrun.py).  Skipped without DISPLAY.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME longrun_memory_flat
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/perf/longrun.py
      --build ${CMAKE_BINARY_DIR} --minutes 10 --every 5 --slack-mb 4
      --out ${CMAKE_BINARY_DIR}/longrun
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(longrun_memory_flat PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 1800 LABELS long)
endif()
