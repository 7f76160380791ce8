# Tests of the window backend: the real window under an X server (xvfb-run
# in the project's test command), the offscreen renderer, and the picture
# program that draws the same frame through both.

set(WINDOW_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/window)

# A stand-in for the game that draws one fixed picture through the platform.
add_executable(velmora_test_picture
  ${CMAKE_SOURCE_DIR}/platform/main.cpp
  ${WINDOW_TEST_DIR}/test_picture.cpp)
target_link_libraries(velmora_test_picture PRIVATE velmora_platform)

# Frame pacing figures (not a test: run by hand, see docs/window.md).
add_executable(velmora_frame_timing
  ${CMAKE_SOURCE_DIR}/platform/main.cpp
  ${WINDOW_TEST_DIR}/frame_timing.cpp)
target_link_libraries(velmora_frame_timing PRIVATE velmora_platform)

add_executable(velmora_picture_check ${WINDOW_TEST_DIR}/picture_check.cpp)
target_link_libraries(velmora_picture_check PRIVATE velmora_options PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)

find_package(X11)
if(X11_FOUND)
  add_executable(velmora_xtool ${WINDOW_TEST_DIR}/xtool.c)
  target_link_libraries(velmora_xtool PRIVATE velmora_options X11::X11)
  set(WINDOW_XTOOL $<TARGET_FILE:velmora_xtool>)
else()
  set(WINDOW_XTOOL "")
endif()

# Every case runs window_test.sh CASE with the programs it needs; a case
# that needs an X server and finds none exits 77 (skipped).  A second
# argument gives the label: quick for a case that needs no display (window
# when left out).
function(velmora_window_test name)
  set(label window)
  if(ARGC GREATER 1)
    set(label ${ARGV1})
  endif()
  add_test(NAME window_${name}
    COMMAND bash ${WINDOW_TEST_DIR}/window_test.sh ${name}
      $<TARGET_FILE:velmora> $<TARGET_FILE:velmora_test_picture>
      $<TARGET_FILE:velmora_picture_check> "${WINDOW_XTOOL}"
      ${CMAKE_BINARY_DIR} ${WINDOW_TEST_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # The real windows share one pointer and one keyboard focus: one at a time.
  set_tests_properties(window_${name} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK velmora_x_input LABELS ${label})
endfunction()

velmora_window_test(picture_headless quick)
velmora_window_test(game_escape)
velmora_window_test(game_close_box)
velmora_window_test(game_second_copy)
velmora_window_test(game_inactive_freezes)
velmora_window_test(game_scale_click)
velmora_window_test(game_rules_page)
velmora_window_test(game_first_start)
velmora_window_test(game_locks)
velmora_window_test(game_settings_guarded)
velmora_window_test(game_resize_huge)
velmora_window_test(picture_windowed)
velmora_window_test(picture_sharp)
velmora_window_test(game_sizes)
velmora_window_test(game_remembered)
velmora_window_test(game_letterbox)
velmora_window_test(desktop_openbox desktop)
velmora_window_test(desktop_weston desktop)
velmora_window_test(desktop_weston_sharp desktop)

# The game played with a gamepad: SDL's virtual joystick, in the real window.
add_executable(velmora_pad_test
  ${CMAKE_SOURCE_DIR}/platform/main.cpp
  ${WINDOW_TEST_DIR}/pad_test.cpp)
target_link_libraries(velmora_pad_test PRIVATE velmora_game velmora_platform PkgConfig::SDL2)
target_compile_definitions(velmora_pad_test PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")
add_test(NAME window_game_pad
  COMMAND bash ${WINDOW_TEST_DIR}/pad_test.sh $<TARGET_FILE:velmora_pad_test> ${CMAKE_BINARY_DIR}/data.bin
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(window_game_pad PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK velmora_x_input LABELS window)

# The window's events turned into frames: buttons, wheel, keys, close.  On
# SDL's offscreen driver, so it needs no display.  The game provides the
# platform's callbacks.
add_executable(velmora_window_input_tests ${WINDOW_TEST_DIR}/input_test.cpp)
target_link_libraries(velmora_window_input_tests PRIVATE velmora_game velmora_platform
  PkgConfig::SDL2 GTest::gtest GTest::gtest_main)
add_test(NAME window_input COMMAND velmora_window_input_tests)
set_tests_properties(window_input PROPERTIES TIMEOUT 30 LABELS quick)

# The window's arithmetic (the picture's place, the pointer mapped back, the
# scale that fits) and the lines of velmora.cfg: no window needed.
add_executable(velmora_window_fit_tests ${WINDOW_TEST_DIR}/fit_test.cpp)
target_link_libraries(velmora_window_fit_tests PRIVATE velmora_game velmora_platform
  GTest::gtest GTest::gtest_main)
add_test(NAME window_fit COMMAND velmora_window_fit_tests)
set_tests_properties(window_fit PROPERTIES TIMEOUT 30 LABELS quick)

# The icon the program carries is the packaged 64 x 64 one.
add_test(NAME window_icon_current
  COMMAND ${CMAKE_COMMAND} -DCHECK=1
    -DIN=${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/64x64/apps/velmora.png
    -DOUT=${CMAKE_SOURCE_DIR}/platform/window_icon.cpp -DSYMBOL=WINDOW_ICON_PNG
    -P ${CMAKE_SOURCE_DIR}/tools/embed.cmake)
set_tests_properties(window_icon_current PROPERTIES TIMEOUT 30 LABELS quick)
