# Browser tests: every tests/e2e/*.test.mjs runs under node's test runner against the web
# build in ZL_WEB_DIR (make web), served by zephlark-server, in Debian's headless chromium.
# Each file has its own server, browser and storage, so two files may run side by side (ctest's
# jobs); the long ones start first (COST), and the short suites fill in around them.
file(GLOB e2e_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*.test.mjs)
foreach(file ${e2e_files})
  get_filename_component(name ${file} NAME_WE)
  add_test(NAME e2e.${name} COMMAND node --test ${file} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(e2e.${name} PROPERTIES
    LABELS e2e
    TIMEOUT 600
    COST 60
    ENVIRONMENT "ZL_SERVER=$<TARGET_FILE:zephlark-server>;ZL_WEB_ROOT=${ZL_WEB_DIR};ZL_E2E_ARTIFACTS=${PROJECT_SOURCE_DIR}/build/e2e-artifacts")
endforeach()
