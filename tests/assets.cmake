# Checks of the committed pictures, sounds and music (data/), run with
# Debian's python3 (python3-pil).  No window, no game binary needed.
set(ASSET_CHECKS ${CMAKE_CURRENT_SOURCE_DIR}/assets)
set(ASSET_PYTHON /usr/bin/python3)
add_test(NAME assets.layout
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_layout.py ${CMAKE_SOURCE_DIR})
add_test(NAME assets.layout_faults
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_layout_faults.py ${CMAKE_SOURCE_DIR})
add_test(NAME assets.sounds_and_music
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_sounds.py ${CMAKE_SOURCE_DIR})
add_test(NAME assets.sounds_faults
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_sounds_faults.py ${CMAKE_SOURCE_DIR})
add_test(NAME assets.reproducible
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_reproducible.py ${CMAKE_SOURCE_DIR})
add_test(NAME assets.legibility
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_legibility.py ${CMAKE_SOURCE_DIR})
add_test(NAME assets.legibility_faults
  COMMAND ${ASSET_PYTHON} ${ASSET_CHECKS}/check_legibility_faults.py ${CMAKE_SOURCE_DIR})
set_tests_properties(assets.layout assets.layout_faults assets.sounds_and_music assets.sounds_faults
  assets.reproducible assets.legibility assets.legibility_faults PROPERTIES LABELS quick TIMEOUT 600)
