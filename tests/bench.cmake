# The frame benchmark: one frame's scene logic and drawing pass in the
# busiest frames of a match, with no window behind it.  Run by hand for the
# figures in docs/performance.md; the test only keeps it built and working
# (one short run, nothing asserted about speed).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(velmora_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/frame_bench.cpp)
  target_link_libraries(velmora_bench PRIVATE velmora_game velmora_platform
    benchmark::benchmark)
  add_test(NAME bench_frame_runs
    COMMAND velmora_bench --benchmark_min_time=0.01)
  set_tests_properties(bench_frame_runs PROPERTIES TIMEOUT 300 LABELS quick)

  # The present's scaler, by filter and window size (docs/performance.md).
  add_executable(velmora_scale_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/scale_bench.cpp)
  target_link_libraries(velmora_scale_bench PRIVATE velmora_platform benchmark::benchmark)
  add_test(NAME bench_scale_runs
    COMMAND velmora_scale_bench --benchmark_min_time=0.01)
  set_tests_properties(bench_scale_runs PROPERTIES TIMEOUT 300 LABELS quick)
else()
  message(STATUS "Google Benchmark not found: velmora_bench is not built")
endif()
