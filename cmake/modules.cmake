# One static library per subsystem folder, built from every .cpp in it.
# A folder with no sources yet becomes an interface library, so dependants link either way.
function(zl_module name)
  cmake_parse_arguments(ZL "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC zl_options ${ZL_DEPS})
    zl_precompiled(zl_pch ${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE zl_options ${ZL_DEPS})
  endif()
endfunction()
