# vyr_embed_glsl(<target> <Name> <file> [<Name> <file> ...])
# Turns each GLSL file into a header <Name>.h holding `inline constexpr const char <Name>[]`,
# in namespace vyr::glsl, under the target's generated include folder. Regenerated when the file changes.
set(VYR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedGlslFile.cmake)

function(vyr_embed_glsl target)
  set(out_dir ${CMAKE_BINARY_DIR}/generated/glsl)
  set(headers)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} name)
    list(GET args ${j} file)
    get_filename_component(file ${file} ABSOLUTE)
    set(header ${out_dir}/${name}.h)
    add_custom_command(OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DINPUT=${file} -DOUTPUT=${header} -P ${VYR_EMBED_SCRIPT}
      DEPENDS ${file} ${VYR_EMBED_SCRIPT}
      COMMENT "Embedding ${name}")
    list(APPEND headers ${header})
  endforeach()
  target_sources(${target} PRIVATE ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/generated)
endfunction()

# vyr_embed_glsl_from(<target> <folder> <Name> <file> [<Name> <file> ...])
# The same, with every file named relative to one folder.
function(vyr_embed_glsl_from target folder)
  set(args)
  foreach(item ${ARGN})
    if(item MATCHES "\\.glsl$")
      list(APPEND args ${folder}/${item})
    else()
      list(APPEND args ${item})
    endif()
  endforeach()
  vyr_embed_glsl(${target} ${args})
endfunction()
