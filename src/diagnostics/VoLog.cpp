/*
 * Passes analytics lines to one prefixed logger, built on the first write and reused afterwards.
 */
#include "diagnostics/VoLog.h"

namespace VoAnalytics {

const VoLogging::VoLogger& VoLog::logger() {
    static const VoLogging::VoLogger instance = VoLogging::VoLogger::GetInstance("VoAnalytics: ");
    return instance;
}

void VoLog::WriteLine(const std::optional<std::string>& log) { logger().Log(log); }

}  // namespace VoAnalytics
