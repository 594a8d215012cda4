#include "diagnostics/Registration.h"

// The loggers and the log history are plain classes; the folder has no component to register
// until the on-screen console becomes one.
void registerDiagnosticsComponents(engine::Registry& /*registry*/) {}
