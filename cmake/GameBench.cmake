# game_bench(<name> SOURCES ... LIBS ... [CONTENT dir]): a Google Benchmark executable; not run by
# ./check. Run one with: build/release/bench/<kind>/<name> (a game's: build/release/games/<game>/bench/...).
# It sees the content folder as GAME_CONTENT_DIR: CONTENT when given, else GAME_TEST_CONTENT_DIR.
function(game_bench name)
  cmake_parse_arguments(B "" "CONTENT" "SOURCES;LIBS" ${ARGN})
  if(NOT B_CONTENT)
    set(B_CONTENT ${GAME_TEST_CONTENT_DIR})
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GAME_CONTENT_DIR="${B_CONTENT}")
  game_warnings(${name})
endfunction()

