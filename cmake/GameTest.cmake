# game_test(<name> SOURCES ... LIBS ... [CONTENT dir]): one GoogleTest executable; each test case
# runs as its own ctest test (and process), so class-wide state starts fresh in every case. Used by
# tests/ and by every game's tests/ folder. The test sees the content folder as GAME_CONTENT_DIR:
# CONTENT when given (a game's tests name their game's), else GAME_TEST_CONTENT_DIR. TEST_PREFIX
# goes before each case's name in ctest ("runner."), so that games copied from one another keep
# their cases apart.
#
# NEEDS_DISPLAY marks tests that open windows: each runs on its own virtual display
# (support/with-display.sh) and is reported as skipped where xvfb-run is missing. Under the address
# sanitizer they run without the leak check (see below).
#
# EMBEDS_JVM marks tests whose process starts a Java VM (directly or through the game executable).
# A JVM handles its own SIGSEGV and its threads stop LeakSanitizer at exit, so under the address
# sanitizer such tests run with the leak check off and the JVM's signal handler allowed; every
# other test keeps the leak check. Under the thread sanitizer they are built but not run: the JVM
# and its libraries synchronise their threads in ways the sanitizer cannot see, so every run would
# report races inside the JVM.
#
# THREADED marks tests of code that runs on more than one thread (the log and its history, the
# console feed, the network helper, callback lists, preferences, the Java message queue); their
# cases carry the label "threads", which CI runs under the thread sanitizer; the target
# threaded_tests builds exactly their executables.
add_custom_target(threaded_tests)
function(game_test name)
  cmake_parse_arguments(T "EMBEDS_JVM;NEEDS_DISPLAY;THREADED" "CONTENT;TEST_PREFIX" "SOURCES;LIBS" ${ARGN})
  if(NOT T_CONTENT)
    set(T_CONTENT ${GAME_TEST_CONTENT_DIR})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}" GAME_CONTENT_DIR="${T_CONTENT}"
    GAME_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  game_warnings(${name})
  if(T_EMBEDS_JVM AND GAME_SANITIZE MATCHES "thread")
    return()
  endif()
  # Sanitized builds run several times slower (the boot test that starts the game once per file of
  # the JSON test suite takes about 95 s on 15 cores and more than 120 s on 2), so they get longer.
  # A window drawn by software OpenGL (shadows, textures and anti-aliasing on the processor) takes
  # several times a headless run's time, more so on two cores with other tests beside it.
  if(GAME_SANITIZE)
    set(properties TIMEOUT 900)
  elseif(T_NEEDS_DISPLAY)
    set(properties TIMEOUT 600)
  else()
    set(properties TIMEOUT 120)
  endif()
  if(T_EMBEDS_JVM)
    list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
  elseif(T_NEEDS_DISPLAY)
    # SDL's D-Bus connection and the software OpenGL driver (uninstrumented system libraries, some
    # unloaded before exit) keep allocations to the end that LeakSanitizer reports as leaks.
    list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(T_NEEDS_DISPLAY)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/with-display.sh)
    list(APPEND properties SKIP_RETURN_CODE 77)
  endif()
  if(T_THREADED)
    list(APPEND properties LABELS threads)
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${T_TEST_PREFIX}" PROPERTIES ${properties})
endfunction()

