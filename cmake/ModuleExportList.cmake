# Writes the dynamic list of game_export_to_modules (ModuleExports.cmake): the symbols that MODULES
# (a ;-list of shared modules) leave undefined, and the data they define as weak or unique
# symbols (the state of inline functions and templates, type information), which the executable
# may have too: it exports its copy, and the module binds to it. Weak functions (inline code) may
# stay twice.
# Run as: cmake -DNM=nm -DOUTPUT=file -DMODULES=a.so;b.so -P ModuleExportList.cmake
set(symbols "")
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D ${module} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f ]* ([UVu]) ([^ @]+)$")
      list(APPEND symbols "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
list(JOIN symbols ";\n  " body)
file(WRITE ${OUTPUT} "{\n  ${body};\n};\n")
