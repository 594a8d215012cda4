#pragma once
// A class-wide writer for analytics lines: VoLog::WriteLine(t) logs "VoAnalytics: " followed by t
// at information level, through a logger of its own made on first use.
//
//   VoAnalytics::VoLog::WriteLine("Event: StartScene, parametr: menu");

#include "diagnostics/VoLogger.h"

#include <optional>
#include <string>

namespace VoAnalytics {

class VoLog {
public:
    VoLog() = default;

    // A null text writes nothing.
    static void WriteLine(const std::optional<std::string>& log);

private:
    static const VoLogging::VoLogger& logger();
};

}  // namespace VoAnalytics
