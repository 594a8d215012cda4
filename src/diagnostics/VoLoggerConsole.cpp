#include "diagnostics/VoLoggerConsole.h"

namespace VoLoggingConsole {

// All constant-initialised, so the history is usable even from other static initialisers.
std::mutex VoLoggerConsole::historyMutex;
std::vector<VoLoggerConsole::Log> VoLoggerConsole::logs;
std::vector<VoLoggerConsole::Log> VoLoggerConsole::initialTempLogs;
std::vector<VoLoggerConsole::Log>* VoLoggerConsole::tempLogs = &VoLoggerConsole::initialTempLogs;
std::vector<VoLoggerConsole::Log> VoLoggerConsole::collapsedLogs;

VoLoggerConsole::History VoLoggerConsole::GetHistory() {
    std::lock_guard lock(historyMutex);
    return History{logs, *tempLogs, collapsedLogs};
}

void VoLoggerConsole::ClearHistory() {
    std::lock_guard lock(historyMutex);
    logs.clear();
    tempLogs->clear();
    collapsedLogs.clear();
}

}  // namespace VoLoggingConsole
