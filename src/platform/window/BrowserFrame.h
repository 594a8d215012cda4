#pragma once
// The browser build's wait between two frames. The browser draws the canvas, plays sound and
// delivers input only while the game's main loop waits; engine_browser_yield gives it `ms`
// milliseconds (0: one turn) and returns when they are over, the loop's stack kept (Asyncify).
// It is C, and declared not to throw, so that the loop calls it directly: Asyncify suspends a
// stack only through plain calls, not through the exception-handling trampolines that calls
// from C++ code with clean-ups go through.
#ifdef __cplusplus
extern "C" void engine_browser_yield(unsigned int ms) noexcept;
#else
void engine_browser_yield(unsigned int ms);
#endif
