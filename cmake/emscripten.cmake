# The web preset's toolchain: Emscripten's own toolchain file, found from the em++ on the PATH
# (or from EMSCRIPTEN_ROOT when set), so that the presets name no folder of one machine.
if(DEFINED ENV{EMSCRIPTEN_ROOT})
  set(zl_emscripten_root "$ENV{EMSCRIPTEN_ROOT}")
else()
  find_program(ZL_EMXX em++)
  if(NOT ZL_EMXX)
    message(FATAL_ERROR "No em++ on the PATH: install Emscripten (scripts/setup does) or set EMSCRIPTEN_ROOT.")
  endif()
  # A packaged em++ is often a link into Emscripten's own folder, which holds the toolchain file.
  file(REAL_PATH "${ZL_EMXX}" zl_emxx)
  get_filename_component(zl_emscripten_root "${zl_emxx}" DIRECTORY)
endif()
include("${zl_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
