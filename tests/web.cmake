# The browser and Node builds: the trace's float text, then (web label) the
# Node build's traces against the native ones.
target_sources(velmora_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/test_float_text.cpp)
