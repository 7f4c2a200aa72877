# Pure logic must not reach into the platform's implementations or presentation.
add_test(NAME layering COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-layers)
set_tests_properties(layering PROPERTIES LABELS unit)
