# Fuzz targets (tests/fuzz): one per decoder of outside bytes, seeds in tests/fuzz/corpus/<target>.
# In the native and sanitize builds they form the unit test test_fuzz, which replays the seeds and a
# fixed set of mutations. Configured with ZL_LIBFUZZER (the fuzz preset, clang), each target is
# also a libFuzzer program fuzz_<target>, which `make fuzz` runs for FUZZ_SECONDS each.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz/*.fuzz.cpp)
set(fuzz_corpus ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)
add_library(zl_fuzz_targets OBJECT ${fuzz_sources} ${CMAKE_CURRENT_LIST_DIR}/fuzz/registry.cpp)
target_link_libraries(zl_fuzz_targets PUBLIC zl_game zl_progress zl_race zl_meta zl_host zl_server)

add_executable(test_fuzz ${CMAKE_CURRENT_LIST_DIR}/fuzz/replay.test.cpp)
target_link_libraries(test_fuzz PRIVATE zl_fuzz_targets GTest::gtest_main)
zl_precompiled(zl_pch_tests test_fuzz)
target_compile_definitions(test_fuzz PRIVATE ZL_FUZZ_CORPUS="${fuzz_corpus}")
gtest_discover_tests(test_fuzz DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)
add_dependencies(unit-tests test_fuzz)

option(ZL_LIBFUZZER "Build the libFuzzer programs (clang)" OFF)
if(ZL_LIBFUZZER)
  add_custom_target(fuzz-targets)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "")
  foreach(source ${fuzz_sources})
    file(STRINGS ${source} lines REGEX "^ZL_FUZZ_TARGET\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^ZL_FUZZ_TARGET\\(([a-z_]+)\\).*" "\\1" name "${line}")
      add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz/libfuzzer_entry.cpp)
      target_link_libraries(fuzz_${name} PRIVATE zl_fuzz_targets)
      target_compile_definitions(fuzz_${name} PRIVATE ZL_FUZZ_NAME="${name}")
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
      add_dependencies(fuzz-targets fuzz_${name})
      file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${name}\n")
    endforeach()
  endforeach()
endif()
