#pragma once
// The browser build's stand-in for libepoxy's <epoxy/gl.h>: WebGL 2 through emscripten's OpenGL
// ES 3.0 headers, whose functions are linked directly (no loader is needed), and the two queries
// of libepoxy's about the context (a browser's context is always WebGL 2: ES 3.0).
#include <GLES3/gl3.h>

inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
