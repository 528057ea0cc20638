# vyr_embed_binary(<target> <Symbol> <file> <sha256>)
# Turns a binary file into a generated .cpp defining `alignas(16) const unsigned char <Symbol>[]`
# and `const std::size_t <Symbol>Size` in namespace vyr::embedded, compiled into the target.
# The file must have the given SHA-256: the build fails on a mismatch.
set(VYR_EMBED_BINARY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedBinaryFile.cmake)

function(vyr_embed_binary target symbol file sha256)
  get_filename_component(file ${file} ABSOLUTE)
  set(source ${CMAKE_BINARY_DIR}/generated/binary/${symbol}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DSYMBOL=${symbol} -DINPUT=${file} -DSHA256=${sha256} -DOUTPUT=${source}
            -P ${VYR_EMBED_BINARY_SCRIPT}
    DEPENDS ${file} ${VYR_EMBED_BINARY_SCRIPT}
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${source})
endfunction()
