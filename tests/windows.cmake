# The Windows build (./windows.sh, docs/windows.md) run under Wine: first
# built as a test of its own (the libraries from Debian's sources, cached by
# version, the game, the downloads), then the game checked against this
# build.  Each skips when Debian's archive cannot be reached (77), or when
# there is no Windows build to run.

set(WINDOWS_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(WINDOWS_BUILD ${CMAKE_SOURCE_DIR}/build-windows)

add_test(NAME windows_build COMMAND bash ${CMAKE_SOURCE_DIR}/windows.sh build --for-tests)
set_tests_properties(windows_build PROPERTIES LABELS windows TIMEOUT 1500
  SKIP_RETURN_CODE 77 FIXTURES_SETUP windows_build
  ENVIRONMENT "VELMORA_WINDOWS_BUILD_DIR=${WINDOWS_BUILD}")

function(velmora_windows_test name script)
  add_test(NAME ${name} COMMAND bash ${WINDOWS_TEST_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS windows TIMEOUT 600
    SKIP_RETURN_CODE 77 FIXTURES_REQUIRED windows_build
    ENVIRONMENT "WINDOWS_BUILD=${WINDOWS_BUILD}")
endfunction()

velmora_windows_test(windows_demos demos.sh $<TARGET_FILE:velmora> ${CMAKE_SOURCE_DIR})
velmora_windows_test(windows_files files.sh $<TARGET_FILE:velmora> ${CMAKE_SOURCE_DIR})
velmora_windows_test(windows_window window.sh $<TARGET_FILE:velmora> ${CMAKE_SOURCE_DIR})
# A window on the shared X server, and a native one beside it: the window
# tests send keys to whatever has the focus and look windows up by name, so
# it waits its turn with them.
set_tests_properties(windows_window PROPERTIES RESOURCE_LOCK velmora_x_input)
velmora_windows_test(windows_installer installer.sh ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
# Timed: alone, so the other tests' load does not move its figure.
velmora_windows_test(windows_pacing pacing.sh)
set_tests_properties(windows_pacing PROPERTIES RUN_SERIAL ON)
