# Where the web and the native builds meet. The web preset writes the game bundle to ZL_WEB_DIR;
# the native build compiles it into the desktop host and serves it in the browser tests, and
# compares its simulator with the web preset's Node build in ZL_WASM_BUILD_DIR.
set(ZL_WEB_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The game bundle the web preset writes")
set(ZL_WASM_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/wasm" CACHE PATH "Build folder of the web preset")

option(ZL_NEEDS_WEB "This build makes the desktop host and runs the browser tests (the unit-test-only presets do not)" ON)

if(NOT EMSCRIPTEN AND ZL_NEEDS_WEB AND NOT EXISTS "${ZL_WEB_DIR}/index.html")
  message(WARNING
    "\n"
    "  *** No web game in ${ZL_WEB_DIR}. ***\n"
    "  The desktop host compiles it in and the browser tests serve it: run `make web` first\n"
    "  (or `cmake --preset web && cmake --build --preset web`). Until then the host is built\n"
    "  without the game and refuses to start, and the browser tests fail.\n")
endif()
