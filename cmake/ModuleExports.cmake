# game_export_for_modules(target module...): the executable exports only the symbols that the
# shared modules it loads may take from it (those they leave undefined, and those of code that a
# module carries a copy of, so that both use one copy and one state), instead of every symbol. A short
# dynamic symbol table keeps the dynamic linker's work and the log's stack traces (dladdr scans
# the table) cheap. Other executables export everything (CMAKE_ENABLE_EXPORTS).
function(game_export_for_modules target)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}-module-exports.list)
  set(files "")
  foreach(module IN LISTS ARGN)
    list(APPEND files "$<TARGET_FILE:${module}>")
  endforeach()
  add_custom_command(OUTPUT ${list}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOUTPUT=${list} "-DMODULES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/ModuleExportList.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/ModuleExportList.cmake
    COMMENT "Symbols ${target} exports to its modules"
    VERBATIM)
  add_custom_target(${target}_module_exports DEPENDS ${list})
  add_dependencies(${target} ${target}_module_exports)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS OFF LINK_DEPENDS ${list})
  target_link_options(${target} PRIVATE "-Wl,--dynamic-list=${list}")
endfunction()
