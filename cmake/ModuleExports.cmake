# game_export_to_modules(module...): every executable of the build exports the symbols that the
# shared modules may take from it (those they leave undefined, and those of code that a module
# carries a copy of, so that both use one copy and one state: Dear ImGui, inline functions), and
# no others. The list is made from the built modules. A short dynamic symbol table keeps the
# dynamic linker's work and the log's stack traces (dladdr scans the table) cheap. Call it once,
# at the end of the top-level list, when every executable exists.
function(game_export_to_modules)
  set(list ${GAME_MODULE_DIR}/module-exports.list)
  set(files "")
  foreach(module IN LISTS ARGN)
    list(APPEND files "$<TARGET_FILE:${module}>")
  endforeach()
  add_custom_command(OUTPUT ${list}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOUTPUT=${list} "-DMODULES=${files}"
            -P ${PROJECT_SOURCE_DIR}/cmake/ModuleExportList.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/ModuleExportList.cmake
    COMMENT "Symbols the executables export to the shared modules"
    VERBATIM)
  add_custom_target(game_module_exports DEPENDS ${list})
  set(executables "")
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        list(APPEND executables ${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  foreach(target IN LISTS executables)
    add_dependencies(${target} game_module_exports)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
    set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS "LINKER:--dynamic-list=${list}")
  endforeach()
endfunction()
