// The browser build's stack traces: WebAssembly code cannot walk its own stack, so a trace is
// always empty there (the browser's console shows the JavaScript and WebAssembly frames of a crash).
#include "platform/log/StackTrace.h"

namespace engine {

struct StackTrace::Frames {};

StackTrace StackTrace::capture(int) { return {}; }

bool StackTrace::empty() const { return true; }

const std::string& StackTrace::text() const {
    static const std::string none;
    return none;
}

void prepareStackTraces() {}

}  // namespace engine
