# Server process tests (ctest label `server`): zephlark-server started as a process on loopback,
# on SQLite and on a throwaway PostgreSQL cluster that pg_virtualenv makes for the run and
# removes after it.
add_executable(test_server_processes ${CMAKE_CURRENT_LIST_DIR}/server/processes.test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/server/descriptors.test.cpp)
target_link_libraries(test_server_processes PRIVATE zl_server GTest::gtest_main)
zl_precompiled(zl_pch_tests test_server_processes)
target_compile_definitions(test_server_processes PRIVATE ZL_SERVER_BINARY="$<TARGET_FILE:zephlark-server>")
add_dependencies(test_server_processes zephlark-server)
add_test(NAME server.processes COMMAND pg_virtualenv $<TARGET_FILE:test_server_processes>)
set_tests_properties(server.processes PROPERTIES LABELS server TIMEOUT 300 RESOURCE_LOCK postgresql)

# The live API tests of tests/unit/server once more, with their accounts in PostgreSQL.
add_test(NAME server.api-postgresql
         COMMAND pg_virtualenv env ZL_TEST_DB=postgresql:/// $<TARGET_FILE:test_server> --gtest_filter=Api.*:ExactlyOnce.*:ServedFolder.Live*:Stalls.*:Limits.*:Daily.*)
set_tests_properties(server.api-postgresql PROPERTIES LABELS server TIMEOUT 300 RESOURCE_LOCK postgresql)
