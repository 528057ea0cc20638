# cmake -DNM=<nm> -DPLUGIN=<binary> -P check_exports.cmake
# Fails unless the binary's dynamic symbol table defines exactly plugMain and SetLogCallback.
execute_process(COMMAND ${NM} -D --defined-only ${PLUGIN}
  OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${PLUGIN}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT names STREQUAL "SetLogCallback;plugMain")
  message(FATAL_ERROR "${PLUGIN} exports: ${names}")
endif()
message(STATUS "${PLUGIN} exports exactly: ${names}")
