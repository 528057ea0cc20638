# Script mode: SYMBOL, INPUT, SHA256, OUTPUT.
file(SHA256 ${INPUT} actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${INPUT}: SHA-256 ${actual}, expected ${SHA256}")
endif()
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# 32 bytes a line keeps the generated file readable in a diff tool and quick to compile.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}.\n#include <cstddef>\nnamespace vyr::embedded {\n\
// Aligned so that readers may cast into the bytes.\n\
alignas(16) extern const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n\
extern const std::size_t ${SYMBOL}Size = ${size};\n}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.tmp ${OUTPUT})
file(REMOVE ${OUTPUT}.tmp)
