# Layers of the code base and the rules that keep them apart.
#
#   game (games/<name>/) -> app -> system (one library per folder of src/) -> platform (one library per kind)
#
# game_platform_library(kind ...) makes platform_<kind>; game_system_library(folder ...) makes
# system_<folder>. At configure time check_layer_includes() reads every source file and fails the
# configuration when a file includes across the rules:
#   - every folder of src/ has a rank, and a file includes only its own folder and lower ones
#     (CheckLayers.cmake: the ranks, low to high), so no two folders depend on each other;
#   - platform code never includes system or app code;
#   - system code (and a game's gameplay/) never includes a third-party header, only platform interfaces;
#   - platform headers never include heavy third-party headers (they stay in .cpp files);
#   - nothing in src/ includes a game's code (games/<name>/gameplay, included as "gameplay/...").

include(${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)
set(GAME_SYSTEM_FOLDERS ${GAME_SYSTEM_RANKS})
set(GAME_THIRD_PARTY_INCLUDE_REGEX "#include[ \t]*[<\"](nlohmann/|SDL|pugixml|sqlite3|curl/|jni\\.h|imgui|btBullet|bullet/|glm/|pcre2|CLI/|sndfile|epoxy/|httplib|benchmark/|zip\\.h)")

function(game_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wimplicit-fallthrough)
  # GCC 12 reports -Wrestrict inside libstdc++'s string concatenation at -O2 (a false positive of
  # that release); -Wnull-dereference there only sees through inlined library code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

function(game_platform_library kind)
  add_library(platform_${kind} STATIC ${ARGN})
  target_include_directories(platform_${kind} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_features(platform_${kind} PUBLIC cxx_std_20)
  game_warnings(platform_${kind})
endfunction()

# game_platform_module(name SOURCES ... LIBS ... ENGINE ...) makes libgame_<name>.so in
# GAME_MODULE_DIR: a backend that executables load on first use (platform/modules/SharedModule.h)
# rather than link, so that its third-party libraries (LIBS) stay out of processes that never use
# it. The engine functions it calls are not linked into it: they resolve against the executable
# that loads it (every executable exports them, cmake/ModuleExports.cmake), so there is one copy of
# the engine's state. ENGINE names the platform libraries that provide them; an executable that links the
# module like any shared library (a test) links those too.
function(game_platform_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;ENGINE" ${ARGN})
  add_library(game_${name} SHARED ${M_SOURCES})
  set_target_properties(game_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${GAME_MODULE_DIR})
  target_include_directories(game_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_features(game_${name} PRIVATE cxx_std_20)
  target_link_libraries(game_${name} PRIVATE ${M_LIBS} INTERFACE ${M_ENGINE})
  game_warnings(game_${name})
endfunction()

function(game_system_library folder)
  add_library(system_${folder} STATIC ${ARGN})
  target_include_directories(system_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_features(system_${folder} PUBLIC cxx_std_20)
  game_warnings(system_${folder})
endfunction()

function(check_layer_includes)
  game_check_layer_ranks(${PROJECT_SOURCE_DIR})
  file(GLOB_RECURSE platform_files ${PROJECT_SOURCE_DIR}/src/platform/*.h ${PROJECT_SOURCE_DIR}/src/platform/*.cpp)
  list(JOIN GAME_SYSTEM_FOLDERS "|" system_alt)
  foreach(file IN LISTS platform_files)
    file(STRINGS ${file} lines REGEX "#include[ \t]*\"(${system_alt}|app)/")
    if(lines)
      message(FATAL_ERROR "${file}: platform code includes system code: ${lines}")
    endif()
    if(file MATCHES "\\.h$")
      file(STRINGS ${file} lines REGEX "${GAME_THIRD_PARTY_INCLUDE_REGEX}")
      if(lines)
        message(FATAL_ERROR "${file}: a platform header includes a third-party header (keep it in the .cpp): ${lines}")
      endif()
    endif()
  endforeach()
  foreach(folder IN LISTS GAME_SYSTEM_FOLDERS)
    file(GLOB_RECURSE system_files ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    foreach(file IN LISTS system_files)
      file(STRINGS ${file} lines REGEX "${GAME_THIRD_PARTY_INCLUDE_REGEX}|#include[ \t]*\"app/")
      if(lines)
        message(FATAL_ERROR "${file}: system code includes a third-party or app header: ${lines}")
      endif()
    endforeach()
  endforeach()
  # A game's components are held to the system's rule.
  file(GLOB_RECURSE gameplay_files ${PROJECT_SOURCE_DIR}/games/*/gameplay/*.h ${PROJECT_SOURCE_DIR}/games/*/gameplay/*.cpp)
  foreach(file IN LISTS gameplay_files)
    file(STRINGS ${file} lines REGEX "${GAME_THIRD_PARTY_INCLUDE_REGEX}|#include[ \t]*\"app/")
    if(lines)
      message(FATAL_ERROR "${file}: a game's components include a third-party or app header: ${lines}")
    endif()
  endforeach()
  file(GLOB_RECURSE src_files ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  foreach(file IN LISTS src_files)
    file(STRINGS ${file} lines REGEX "#include[ \t]*\"(gameplay|bot)/")
    if(lines)
      message(FATAL_ERROR "${file}: template and kit code must not include a game's own code: ${lines}")
    endif()
  endforeach()
endfunction()
