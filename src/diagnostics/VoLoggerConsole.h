#pragma once
// The on-screen log console: a window over the game that shows the last messages of the engine's
// log, or one line per distinct message with its repeat count, each with an icon of its kind, and
// optionally the stack traces instead of the texts. The back-quote key or a shake of the device
// opens and closes it; it can be dragged by its title bar.
//
// The start-up bootstrap creates it on the object "VoLogger" when the plug-in name
// "VoLoggerConsole" is among its resources, and hands it the cc settings below. Only an enabled
// console (debugMode) keeps a history: it registers VoLogger::Logger()'s HandleLog with the
// engine's log; a disabled one registers nothing and empties the history every frame.
//
// The history itself is class-wide: the last MAX_LOG_COUNT messages (oldest first), each with the
// number of those messages that carry its text, and a collapsed view holding each distinct text
// once with its current repeat count. VoLogging::VoLogger::HandleLog fills it, from whatever
// thread logged the message; the console reads it through GetHistory(), a consistent copy taken
// under the history lock, and empties it with ClearHistory(). Nothing else touches the lists.
//
//   auto history = VoLoggingConsole::VoLoggerConsole::GetHistory();
//   for (const auto& log : history.collapsedLogs) draw(log.message, log.logCount);

#include "platform/core/Engine.h"
#include "platform/gui/Gui.h"
#include "platform/input/Input.h"
#include "platform/input/KeyField.h"
#include "platform/log/Log.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VoLogging {
class VoLogger;
}

namespace engine {
class Registry;
}

namespace VoLoggingConsole {

class VoLoggerConsole : public engine::Component {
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

    VoLoggerConsole();

    // --- Options (editor-set; these are the defaults) ---
    bool debugMode = false;
    engine::KeyCode toggleKey = engine::KeyCode::BackQuote;
    float shakeAcceleration = 5;  // compared with the squared length of the acceleration, in g
    // The icons' image resources.
    std::string infoAsset = "Image/info";
    std::string errorAsset = "Image/error";
    std::string warningAsset = "Image/warning";
    std::string checkboxTrueAsset = "Image/checkbox_true";
    std::string checkboxFalseAsset = "Image/checkbox_false";

    // --- State ---
    engine::Vec2 scrollPosition;
    bool visible = false;
    bool isCollapsed = false;
    bool showStackTrace = false;
    engine::Rect titleBarRect;  // x 0, y 0, width 10000, height screen width / 20
    engine::Rect windowRect;    // margin from every screen edge; follows the window when dragged

    // --- Class-wide ---
    static inline VoLoggerConsole* Instance = nullptr;
    // Handed in by the start-up bootstrap; while customCodeEnable is true the console takes these
    // three instead of its own options.
    static inline bool customCodeEnable = false;
    static inline bool ccDebugMode = false;
    static inline engine::KeyCode ccToggleKey = engine::KeyCode::None;
    static inline float ccShakeAcceleration = 0;

    static inline engine::gui::Image infoIcon, errorIcon, warningIcon, checkboxTrueImage, checkboxFalseImage;
    static inline std::map<engine::LogType, const engine::gui::Image*> logTypeIcons;

    static constexpr const char* windowTitle = "VoLoggerConsole";
    static constexpr int WINDOW_ID = 123456;
    static constexpr std::int32_t margin = 20;
    static inline const engine::gui::Content clearLabel{"Clear", "Clear the contents of the console."};
    static inline const engine::gui::Content stackTraceLabel{"StackTrace", "Show log stack traces."};
    static inline const engine::gui::Content collapseLabel{"Collapse", "Hide repeated messages."};

    // Neither `logs` nor `collapsedLogs` ever holds more records than this.
    static constexpr std::size_t MAX_LOG_COUNT = 50;

    static History GetHistory();
    // Empties logs, tempLogs and collapsedLogs at once; returns the records `logs` held.
    static std::vector<Log> ClearHistory();

    // Set-up when the component starts: one live console; the cc settings; the log feed.
    void Init();
    // The window's content.
    void ConsoleWindow(int windowID);

    // --- Hooks ---
    void onStart() override;
    void onFrame() override;
    void onOverlay() override;
    void onDestroyed() override;

    static void Register(engine::Registry& registry);

private:
    // Decodes the five icons (a missing or broken one is one warning and a plain box).
    void loadImages();
    void takeBootstrapSettings();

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
