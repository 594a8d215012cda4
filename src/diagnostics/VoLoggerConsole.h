#pragma once
// The log console's message history, kept class-wide: the last MAX_LOG_COUNT messages of the
// engine's log (oldest first), each with the number of those messages that carry its text, and a
// collapsed view holding each distinct text once with its current repeat count.
//
// VoLogging::VoLogger::HandleLog fills the history, from whatever thread logged the message. The
// console reads it through GetHistory(), a consistent copy taken under the history lock, and
// empties it with ClearHistory(). Nothing else touches the lists.
//
//   auto history = VoLoggingConsole::VoLoggerConsole::GetHistory();
//   for (const auto& log : history.collapsedLogs) draw(log.message, log.logCount);

#include "platform/input/Input.h"
#include "platform/log/Log.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace VoLogging {
class VoLogger;
}

namespace VoLoggingConsole {

class VoLoggerConsole {
public:
    // One message as the engine's log reported it.
    struct Log {
        engine::LogType type = engine::LogType::Log;
        std::string message;     // exactly as logged (a VoLogger's prefix included)
        std::string stackTrace;  // may be empty
        std::int32_t logCount = 0;  // how many records of `logs` carry the same message text
    };

    // A copy of the three lists taken at one moment.
    struct History {
        std::vector<Log> logs;
        std::vector<Log> tempLogs;
        std::vector<Log> collapsedLogs;
    };

    // Handed in by the start-up bootstrap; while customCodeEnable is true the console takes these
    // three instead of its own options.
    static inline bool customCodeEnable = false;
    static inline bool ccDebugMode = false;
    static inline engine::KeyCode ccToggleKey = engine::KeyCode::None;
    static inline float ccShakeAcceleration = 0;

    // Neither `logs` nor `collapsedLogs` ever holds more records than this.
    static constexpr std::size_t MAX_LOG_COUNT = 50;

    static History GetHistory();
    // Empties logs, tempLogs and collapsedLogs at once.
    static void ClearHistory();

private:
    // The counting steps live on VoLogger; they take historyMutex themselves.
    friend class VoLogging::VoLogger;

    static std::mutex historyMutex;
    static std::vector<Log> logs;
    // tempLogs starts as a list of its own and, from the first count on, refers to `logs` itself.
    static std::vector<Log> initialTempLogs;
    static std::vector<Log>* tempLogs;
    static std::vector<Log> collapsedLogs;
};

}  // namespace VoLoggingConsole
