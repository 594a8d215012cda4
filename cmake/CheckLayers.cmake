# The ranks of the folders of src/ and the check that keeps every include pointing down.
#
# Each folder has a rank; a file may include only its own folder and folders of a lower rank, so
# no two folders can ever depend on each other. Low to high:
#   platform kinds   GAME_PLATFORM_RANKS (the engine and the other platform kinds; sdl is the SDL
#                    module, which brings the window, render, gui and audio backends together)
#   system folders   GAME_SYSTEM_RANKS (the template and the kit)
#   app              the runner, on top; the games (games/<name>/) sit above it, and nothing in src/
#                    includes them (Layers.cmake)
# A new folder gets its place here, or the configure stops naming it.
#
# Used at configure time (Layers.cmake calls game_check_layer_ranks on the source tree) and as a
# script on any tree, which the tests use to prove that the check fails where it must:
#   cmake -DGAME_LAYER_TREE=/path/to/tree -P cmake/CheckLayers.cmake
set(GAME_PLATFORM_RANKS log text json xml random modules watch core device resources prefs java input http physics
                        animation audio render ui window gui sdl)
set(GAME_SYSTEM_RANKS diagnostics config native services analytics ads audio localization startup menus)

function(game_check_layer_ranks tree)
  set(ranks)
  foreach(kind IN LISTS GAME_PLATFORM_RANKS)
    list(APPEND ranks platform/${kind})
  endforeach()
  list(APPEND ranks ${GAME_SYSTEM_RANKS} app)

  file(GLOB folders LIST_DIRECTORIES true RELATIVE ${tree}/src ${tree}/src/* ${tree}/src/platform/*)
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${tree}/src/${folder} AND NOT folder STREQUAL "platform")
      list(FIND ranks ${folder} rank)
      if(rank EQUAL -1)
        message(FATAL_ERROR "src/${folder} has no rank: give it its place in cmake/CheckLayers.cmake")
      endif()
    endif()
  endforeach()

  set(faults)
  file(GLOB_RECURSE files RELATIVE ${tree}/src ${tree}/src/*.h ${tree}/src/*.cpp)
  foreach(file IN LISTS files)
    if(file MATCHES "^platform/([a-z_]+)/")
      set(own platform/${CMAKE_MATCH_1})
    elseif(file MATCHES "^([a-z_]+)/")
      set(own ${CMAKE_MATCH_1})
    else()
      continue()
    endif()
    list(FIND ranks ${own} own_rank)
    file(STRINGS ${tree}/src/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS lines)
      if(line MATCHES "\"platform/([a-z_]+)/")
        set(target platform/${CMAKE_MATCH_1})
      elseif(line MATCHES "\"([a-z_]+)/")
        set(target ${CMAKE_MATCH_1})
      endif()
      list(FIND ranks ${target} target_rank)
      if(target_rank GREATER own_rank)
        string(STRIP "${line}" line)
        list(APPEND faults "src/${file}: ${line}: ${own} may include only folders below it, and ${target} is above it")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "includes that point up the layers (cmake/CheckLayers.cmake gives the ranks):\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND GAME_LAYER_TREE)
  game_check_layer_ranks(${GAME_LAYER_TREE})
  message(STATUS "layers: every include of ${GAME_LAYER_TREE}/src points down")
endif()
