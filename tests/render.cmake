# Tests of the renderers: software against GL on the test picture and on
# frames of seeded demos, headless screenshots without GL, GL in a window.

function(velmora_render_test name label)
  add_test(NAME render_${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/render/render_test.sh ${name}
      $<TARGET_FILE:velmora> $<TARGET_FILE:velmora_test_picture>
      $<TARGET_FILE:velmora_picture_check>
      "$<$<TARGET_EXISTS:velmora_xtool>:$<TARGET_FILE:velmora_xtool>>"
      ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(render_${name} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS ${label})
endfunction()

velmora_render_test(picture_agree quick)
velmora_render_test(demo_frames_agree quick)
velmora_render_test(headless_without_gl quick)
velmora_render_test(windowed_gl window)
set_tests_properties(render_windowed_gl PROPERTIES RESOURCE_LOCK velmora_x_input)
