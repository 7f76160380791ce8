# The quick check of the whole game: every demo's trace against the digests
# committed beside the demos.  `cmake --build build --target
# update_demo_digests` writes them anew, for a deliberate change of the
# game's behaviour only (docs/testing.md).
set(DEMO_DIGESTS_ARGS $<TARGET_FILE:velmora> ${CMAKE_BINARY_DIR}/data.bin ${CMAKE_SOURCE_DIR})
add_test(NAME demo_digests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/demo_digests.sh ${DEMO_DIGESTS_ARGS})
set_tests_properties(demo_digests PROPERTIES LABELS quick TIMEOUT 120)
add_custom_target(update_demo_digests
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/demo_digests.sh ${DEMO_DIGESTS_ARGS} --update
  DEPENDS velmora pack
  USES_TERMINAL)
