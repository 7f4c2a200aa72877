# zl_embed_web(<library> <folder>): a static library that holds the folder's files as the host's
# embedded file table (see host/file_table.h). It is regenerated whenever a file of the folder
# appears, changes or goes.
include_guard(GLOBAL)

function(zl_embed_web library folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${library}.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND zl-embed ${folder} ${generated}
    DEPENDS zl-embed ${files}
    COMMENT "Embedding ${folder}")
  add_library(${library} STATIC ${generated})
  target_link_libraries(${library} PUBLIC zl_host)
endfunction()
