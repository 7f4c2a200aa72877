# The online services against a real game server in the test process on a free loopback port
# (ctest label `server`): the sync client and the key tab's actions on two devices, and the
# seasons refresh.
file(GLOB online_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/online/*.test.cpp)
add_executable(test_online ${online_sources})
target_link_libraries(test_online PRIVATE zl_meta zl_server zl_testsupport GTest::gtest_main)
zl_precompiled(zl_pch_tests test_online)
gtest_discover_tests(test_online DISCOVERY_MODE PRE_TEST PROPERTIES LABELS server)

# The online tests once more with two servers sharing a throwaway PostgreSQL (the chaos test).
add_test(NAME server.online-postgresql
         COMMAND pg_virtualenv env ZL_TEST_DB=postgresql:/// $<TARGET_FILE:test_online> --gtest_filter=Chaos.*)
set_tests_properties(server.online-postgresql PROPERTIES LABELS server TIMEOUT 300 RESOURCE_LOCK postgresql)
