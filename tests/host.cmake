# Host tests (ctest label `host`): the desktop program's test build under a private Xvfb display.
#   zephlark-test     the program with the real web build embedded (the game boots in it)
#   zephlark-fixture  the same with the small fixture page of tests/host/fixtures/web
# Both are the real host plus the line-protocol driver of tests/host/driver/.
include(${PROJECT_SOURCE_DIR}/host/embed/embed.cmake)
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HOST_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

zl_embed_web(zl_host_fixture_files ${CMAKE_CURRENT_LIST_DIR}/host/fixtures/web)

foreach(flavour test fixture)
  add_executable(zephlark-${flavour} ${CMAKE_CURRENT_LIST_DIR}/host/driver/driver.cpp)
  target_link_libraries(zephlark-${flavour} PRIVATE zl_host_shell X11::X11)
endforeach()
target_link_libraries(zephlark-test PRIVATE zl_host_files)
target_link_libraries(zephlark-fixture PRIVATE zl_host_fixture_files)

add_executable(test_host_window
  ${CMAKE_CURRENT_LIST_DIR}/host/host.test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host/host_process.cpp)
target_link_libraries(test_host_window PRIVATE zl_options PkgConfig::HOST_TEST_HTTPLIB GTest::gtest_main)
zl_precompiled(zl_pch_tests test_host_window)
target_compile_definitions(test_host_window PRIVATE
  ZL_HOST_GAME_EXE="$<TARGET_FILE:zephlark-test>"
  ZL_HOST_FIXTURE_EXE="$<TARGET_FILE:zephlark-fixture>"
  ZL_HOST_ARTIFACTS="${CMAKE_BINARY_DIR}/host-artifacts")
add_dependencies(test_host_window zephlark-test zephlark-fixture)
gtest_discover_tests(test_host_window DISCOVERY_MODE PRE_TEST PROPERTIES LABELS host TIMEOUT 120)

# Figures on demand (not a test): build/<dir>/tests/zephlark-host-bench <zephlark> <zephlark-test>
add_executable(zephlark-host-bench
  ${CMAKE_CURRENT_LIST_DIR}/host/bench/host_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host/host_process.cpp)
target_link_libraries(zephlark-host-bench PRIVATE zl_options)
