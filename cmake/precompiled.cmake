# Precompiled headers for the native builds. Every batch of sources parses the JSON library and
# the standard containers, and every test batch GoogleTest as well: a few seconds a batch, more
# than most batches take to compile. They are parsed once per build instead: one header for the
# libraries and programs, one for the tests (which build at another optimisation level), each
# made by a small target of its own and reused by every target of its kind.
# The web build has none: Emscripten's link, not its compiling, is its long step.
option(ZL_PRECOMPILE "Precompile the common headers (native builds)" ON)

set(ZL_COMMON_HEADERS <nlohmann/json.hpp> <algorithm> <array> <chrono> <cmath> <cstdint> <functional> <map>
    <memory> <optional> <string> <string_view> <utility> <vector>)

# Makes `owner` the target whose precompiled header the targets of its kind reuse: the common
# headers and HEADERS, compiled with zl_options and LINK (whose flags those targets share).
function(zl_precompile_owner owner)
  cmake_parse_arguments(ZL "" "" "LINK;HEADERS" ${ARGN})
  if(EMSCRIPTEN OR NOT ZL_PRECOMPILE)
    return()
  endif()
  add_library(${owner} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(${owner} PRIVATE zl_options ${ZL_LINK})
  target_precompile_headers(${owner} PRIVATE ${ZL_COMMON_HEADERS} ${ZL_HEADERS})
endfunction()

# The targets given reuse owner's precompiled header.
function(zl_precompiled owner)
  if(EMSCRIPTEN OR NOT ZL_PRECOMPILE)
    return()
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
