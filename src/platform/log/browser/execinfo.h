#pragma once
// The browser build's stand-in for glibc's <execinfo.h>: WebAssembly code cannot walk its own
// stack, so exceptions there carry no stack trace (the browser's console shows one for crashes).
inline int backtrace(void**, int) { return 0; }
inline char** backtrace_symbols(void* const*, int) { return nullptr; }
