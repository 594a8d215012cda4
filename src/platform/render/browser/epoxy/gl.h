#pragma once
// The browser build's stand-in for libepoxy's <epoxy/gl.h>: WebGL 2 through emscripten's OpenGL
// ES 3.0 headers, whose functions are linked directly (no loader is needed), and the queries of
// libepoxy's the renderer and the window make (a browser's context is always WebGL 2: ES 3.0;
// emscripten names the WebGL extensions it enabled with a "GL_" prefix, as OpenGL does).
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>

inline int epoxy_gl_version() { return 30; }
inline bool epoxy_is_desktop_gl() { return false; }
inline bool epoxy_has_gl_extension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}
