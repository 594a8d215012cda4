# game_executable(<name> MAIN main.cpp SOURCES ... LIBS ... CONTENT dir): one game of the template,
# called from games/<name>/CMakeLists.txt. It makes
#   - the library <name>_game: SOURCES (the game's record, GameDefinition.h's linkedGame(), and
#     whatever else the game keeps beside it), linked with the template (game_app) and LIBS, with
#     the game's folder on its include path; GAME_CONTENT_DIR is CONTENT in these sources, so the
#     record names its own content folder;
#   - the executable target <name>, written to build/<preset>/games/<name>/game, from MAIN.
# The target <name> carries the content folder as its property GAME_CONTENT_DIR.
function(game_executable name)
  cmake_parse_arguments(G "" "MAIN;CONTENT" "SOURCES;LIBS" ${ARGN})
  if(NOT G_MAIN OR NOT G_CONTENT)
    message(FATAL_ERROR "game_executable(${name}): MAIN and CONTENT are required")
  endif()
  add_library(${name}_game STATIC ${G_SOURCES})
  target_include_directories(${name}_game PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name}_game PRIVATE GAME_CONTENT_DIR="${G_CONTENT}")
  target_link_libraries(${name}_game PUBLIC game_app ${G_LIBS})
  game_warnings(${name}_game)

  add_executable(${name} ${G_MAIN})
  target_link_libraries(${name} PRIVATE ${name}_game)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME game RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/games/${name}
                                           GAME_CONTENT_DIR ${G_CONTENT})
  game_warnings(${name})
endfunction()
