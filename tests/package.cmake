# Tests of Velmora as an installed desktop program and as a .deb: each
# script installs (or packs) the build tree into a scratch folder of its own.
# They read the build tree's install rules, so they take turns.

set(PACKAGE_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/package)

function(velmora_package_test name)
  add_test(NAME package_${name}
    COMMAND bash ${PACKAGE_TEST_DIR}/${name}.sh
      ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} ${PROJECT_VERSION} ${CMAKE_CPACK_COMMAND}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(package_${name} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK velmora_install LABELS quick)
endfunction()

velmora_package_test(installed_run)
velmora_package_test(desktop_metadata)
velmora_package_test(manpage)
velmora_package_test(deb)
velmora_package_test(lintian)
