#pragma once
// A stack trace taken cheaply and named only when someone reads it.
//
//   engine::StackTrace trace = engine::StackTrace::capture();   // return addresses only: a few µs
//   file << trace.text();                                        // "  at game::Menu::open() (src/menus/Menu.cpp:42)"
//
// Taking a trace copies the return addresses of the calling thread; naming them (function, and
// file and line where the binary carries debug information) happens on the first text() and is
// kept, and every address is named once per process, so a failure that repeats costs the lookup
// of names it already knows. Copies share one trace; text() may be called from any thread.
// Addresses that no symbol covers read "  at ?? (module+0x1234)".

#include <memory>
#include <string>

namespace engine {

class StackTrace {
public:
    StackTrace() = default;
    // The calling thread's stack, without this call and the `skip` frames inside it.
    static StackTrace capture(int skip = 0);

    bool empty() const;
    // One frame per line, innermost first, each line ending in a newline.
    const std::string& text() const;

private:
    struct Frames;
    std::shared_ptr<Frames> frames_;
};

// Reads the symbol tables of the loaded modules on a thread of its own, so that the first trace
// named later finds them ready (the game calls this at start-up; calling it is optional).
void prepareStackTraces();

}  // namespace engine
