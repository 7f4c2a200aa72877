# The native simulator and its Node (wasm) build must tell the same story: tracks, a whole race,
# and the seasonal layer's rules under a time zone with daylight saving.
add_test(NAME crossbuild.sim
         COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/crossbuild/compare.mjs
                 $<TARGET_FILE:zephlark-sim> ${ZL_WASM_BUILD_DIR}/tools/zephlark-sim.js)
set_tests_properties(crossbuild.sim PROPERTIES LABELS crossbuild)

# Recorded runs replay to the same bits natively and in the wasm build.
add_test(NAME crossbuild.replay
         COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/crossbuild/replay.mjs
                 $<TARGET_FILE:zephlark-sim> ${ZL_WASM_BUILD_DIR}/tools/zephlark-sim.js)
set_tests_properties(crossbuild.replay PROPERTIES LABELS crossbuild)
