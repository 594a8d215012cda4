/*
 * Passes the wait unchanged to emscripten_sleep, which needs stack-switching support in the build.
 */
#include "BrowserFrame.h"

#include <emscripten/emscripten.h>

void engine_browser_yield(unsigned int ms) { emscripten_sleep(ms); }
