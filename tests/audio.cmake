# Sound on a real sound server: pulseaudio and an X server started by the
# test itself (tests/audio/pulse_test.sh says what each case shows).
foreach(case recovery capture rest)
  add_test(NAME pulse_${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/audio/pulse_test.sh ${case} $<TARGET_FILE:velmora>
      ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/tools/gallery/three-rounds.dem)
  set_tests_properties(pulse_${case} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS desktop RESOURCE_LOCK velmora_pulse)
endforeach()
