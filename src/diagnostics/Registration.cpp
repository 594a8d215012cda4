/*
 * Adds the log console and the on-screen line display to the registry passed in.
 */
#include "diagnostics/Registration.h"

#include "diagnostics/NVisualLogger.h"
#include "diagnostics/VoLoggerConsole.h"

void registerDiagnosticsComponents(engine::Registry& registry) {
    VoLoggingConsole::VoLoggerConsole::Register(registry);
    NVisualLogger::Register(registry);
}
