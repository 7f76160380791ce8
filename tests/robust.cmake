# Robustness: the fuzz targets (run on saved inputs by every build, and
# fuzzed with libFuzzer by a clang build of their own), and the faults that
# need a real window.  See docs/robustness.md.

set(FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(ROBUST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/robust)
# music_mix is fuzz_music.cpp built with its synths and mixer.
set(VELMORA_FUZZ_TARGETS userdat demo pack picture effect music music_mix)

# What each target starts from: the game's own files and a few small ones.
set(FUZZ_SEEDS_userdat ${FUZZ_DIR}/seeds/userdat)
set(FUZZ_SEEDS_demo ${FUZZ_DIR}/seeds/demo ${CMAKE_CURRENT_SOURCE_DIR}/demos ${ROBUST_DIR}/demos)
set(FUZZ_SEEDS_pack ${FUZZ_DIR}/seeds/pack ${CMAKE_BINARY_DIR}/data.bin)
set(FUZZ_SEEDS_picture ${FUZZ_DIR}/seeds/picture ${CMAKE_SOURCE_DIR}/data/cgrp)
file(GLOB DATA_WAV ${CMAKE_SOURCE_DIR}/data/csnd/*.wav)
file(GLOB DATA_MID ${CMAKE_SOURCE_DIR}/data/csnd/*.mid)
set(FUZZ_SEEDS_effect ${FUZZ_DIR}/seeds/effect ${DATA_WAV})
set(FUZZ_SEEDS_music ${FUZZ_DIR}/seeds/music ${DATA_MID})
set(FUZZ_SEEDS_music_mix ${FUZZ_SEEDS_music})

# Sanitizer settings of the fuzz runs and of the suite's sanitizer pass.
set(VELMORA_LSAN_SUPPRESSIONS ${ROBUST_DIR}/lsan.supp)

# ---------------------------------------------------------------------------
# Every target as a plain program over saved inputs: the regression inputs
# and the seeds, in this build (g++, and ASan + UBSan in build-asan).
# ---------------------------------------------------------------------------

foreach(target ${VELMORA_FUZZ_TARGETS})
  string(REGEX REPLACE "_mix$" "" source ${target})
  add_executable(velmora_fuzz_${target} ${FUZZ_DIR}/fuzz_${source}.cpp ${FUZZ_DIR}/replay_main.cpp)
  if(target MATCHES "_mix$")
    target_compile_definitions(velmora_fuzz_${target} PRIVATE VELMORA_FUZZ_MIX=1)
  endif()
  target_link_libraries(velmora_fuzz_${target} PRIVATE velmora_game velmora_platform)
  add_dependencies(velmora_fuzz_${target} pack)
  add_test(NAME fuzz_inputs_${target}
    COMMAND velmora_fuzz_${target} ${FUZZ_DIR}/regressions/${target} ${FUZZ_SEEDS_${target}})
  set_tests_properties(fuzz_inputs_${target} PROPERTIES TIMEOUT 300 LABELS quick)
endforeach()

# ---------------------------------------------------------------------------
# libFuzzer: built by clang into <build>/fuzz, each target fuzzed for
# VELMORA_FUZZ_SECONDS (20 unless set) by the suite.  The sanitizer build
# leaves them out: they are sanitized already.
# ---------------------------------------------------------------------------

find_program(VELMORA_CLANGXX NAMES clang++)
if(VELMORA_CLANGXX AND NOT DEFINED VELMORA_LIBFUZZER)
  # clang without its fuzzer runtime (tools/setup.sh --tests installs it) builds nothing.
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe)
  file(WRITE ${probe}.cpp "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(COMMAND ${VELMORA_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
    RESULT_VARIABLE probe_status OUTPUT_QUIET ERROR_QUIET)
  if(probe_status EQUAL 0)
    set(VELMORA_LIBFUZZER ON CACHE BOOL "Build the fuzz targets with libFuzzer (clang)")
  else()
    set(VELMORA_LIBFUZZER OFF CACHE BOOL "Build the fuzz targets with libFuzzer (clang)")
    message(STATUS "clang cannot link libFuzzer: the fuzz runs are skipped")
  endif()
endif()
if(VELMORA_CLANGXX AND VELMORA_LIBFUZZER AND NOT VELMORA_SANITIZE)
  include(ExternalProject)
  ExternalProject_Add(velmora_fuzzers
    SOURCE_DIR ${FUZZ_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VELMORA_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_ALWAYS 1
    INSTALL_COMMAND "")
  add_dependencies(velmora_fuzzers pack)
  foreach(target ${VELMORA_FUZZ_TARGETS})
    add_test(NAME fuzz_run_${target}
      COMMAND bash ${ROBUST_DIR}/fuzz_run.sh ${target} ${CMAKE_BINARY_DIR}/fuzz/fuzz_${target}
        ${CMAKE_BINARY_DIR}/fuzz/work/${target} ${VELMORA_LSAN_SUPPRESSIONS}
        ${FUZZ_DIR}/regressions/${target} ${FUZZ_SEEDS_${target}})
    set_tests_properties(fuzz_run_${target} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 3600 LABELS fuzz)
  endforeach()
endif()

# ---------------------------------------------------------------------------
# Faults of a real window (an X server: xvfb-run in the project's test
# command).  One real window at a time, like the window tests.
# ---------------------------------------------------------------------------

foreach(case no_audio_device second_copy_during_fade no_soundfont_window)
  add_test(NAME faults_window_${case}
    COMMAND bash ${ROBUST_DIR}/window_faults.sh ${case} $<TARGET_FILE:velmora>
      ${CMAKE_BINARY_DIR} ${ROBUST_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(faults_window_${case} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK velmora_x_input LABELS window)
endforeach()

# ---------------------------------------------------------------------------
# The sanitizer build: libraries are never unloaded (see keep_libraries.cpp).
# ---------------------------------------------------------------------------

if(VELMORA_SANITIZE)
  # Into each program once: not into the game's objects, which programs link too.
  target_sources(velmora_platform INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${ROBUST_DIR}/keep_libraries.cpp>)
  target_link_options(velmora_platform INTERFACE -Wl,--export-dynamic-symbol=dlclose)
endif()

# ---------------------------------------------------------------------------
# The game ended from outside: signals, and an X server of the test's own
# killed under a running window.
# ---------------------------------------------------------------------------

foreach(case display_lost sigterm_window sighup_inactive sigint_headless before_records display_stopped)
  add_test(NAME faults_end_${case}
    COMMAND bash ${ROBUST_DIR}/end_faults.sh ${case} $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(faults_end_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS desktop)
endforeach()
