# Writes the dynamic list of game_export_for_modules (ModuleExports.cmake): every dynamic symbol of
# MODULES (a ;-list of shared modules), those they leave undefined and those they define, since a
# module may carry its own copy of code the executable has too (Dear ImGui, inline functions):
# the executable exports its copy, and the module binds to it.
# Run as: cmake -DNM=nm -DOUTPUT=file -DMODULES=a.so;b.so -P ModuleExportList.cmake
set(symbols "")
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${NM} -D ${module} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${module}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f ]* ([A-Za-z]) ([^ @]+)$")
      list(APPEND symbols "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
list(JOIN symbols ";\n  " body)
file(WRITE ${OUTPUT} "{\n  ${body};\n};\n")
