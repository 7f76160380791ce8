# A whole game in the real window, driven with X events (skipped without a
# display), and the gallery's demos checked headless against the pictures
# they are to show.

find_program(FULLGAME_PYTHON NAMES python3)
if(FULLGAME_PYTHON)
  add_test(NAME fullgame_window
    COMMAND ${FULLGAME_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/fullgame/fullgame.py
      --velmora $<TARGET_FILE:velmora> --data ${CMAKE_BINARY_DIR}/data.bin
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  # The real windows share one pointer and one keyboard focus: one at a time.
  set_tests_properties(fullgame_window PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK velmora_x_input LABELS window)

  # The same with the keys alone, and the focus's outline in the window.
  add_test(NAME fullgame_keys_window
    COMMAND ${FULLGAME_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/fullgame/keysgame.py
      --velmora $<TARGET_FILE:velmora> --data ${CMAKE_BINARY_DIR}/data.bin
      --xtool "$<$<TARGET_EXISTS:velmora_xtool>:$<TARGET_FILE:velmora_xtool>>"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(fullgame_keys_window PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK velmora_x_input LABELS window)

  add_test(NAME fullgame_gallery_frames
    COMMAND ${FULLGAME_PYTHON} ${CMAKE_SOURCE_DIR}/tools/shots.py --check
      --build ${CMAKE_BINARY_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(fullgame_gallery_frames PROPERTIES TIMEOUT 300 LABELS quick)
endif()
