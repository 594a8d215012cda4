#pragma once
// The visual logger: log lines in large red letters over the top half of the screen, a clock line
// in the top right corner (seconds since start-up and the time scale), and each line fading out
// after a few quiet seconds. A scene designer puts it on an object; the first one lives for the
// rest of the run and a second one removes its object.
//
//   NVisualLogger::Log("Wave 3");   // shown (while VisualDebug) and written to the engine's log
//
// It also shows every line of the engine's main-thread log, through its own callback in that
// slot (the slot holds one callback: the log console, when enabled, takes the same slot, and
// whichever registers last receives the lines there). Lines that came from the engine's log are
// shown but not written back to it, and the lines Log writes do not come back as new lines.

#include "platform/core/Engine.h"
#include "platform/gui/Gui.h"
#include "platform/log/Log.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Registry;
}

class NVisualLogger : public engine::Component {
public:
    // --- Options (editor-set) ---
    bool VisualDebug = true;  // lines are collected and drawn
    float ClearTime = 3;      // quiet seconds (game time) after which the oldest line goes

    // The most lines kept: the oldest goes first when a new one would pass it.
    static constexpr std::size_t MAX_LINES = 200;

    static NVisualLogger* Instance() { return instance; }

    // Shows msg (while VisualDebug) and writes it to the engine's log at information level. Does
    // nothing at all while there is no visual logger.
    static void Log(const std::string& msg);
    // The engine log callback: an exception shows as its message, a line break and its trace.
    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    void Init();
    void UpdateText();
    void ClearLine();

    // What is shown now: every line, each ending with "\n", and the clock line of the last drawing.
    const std::string& shownText() const { return textOneLine; }
    const std::string& clockText() const { return time; }
    const engine::Rect& lineRect() const { return logRect; }
    const engine::Rect& clockRect() const { return timeRect; }

    void onCreated() override;
    void onFrame() override;
    void onOverlay() override;
    void onDestroyed() override;

    static void Register(engine::Registry& registry);

    // The clock line for a moment and a time scale: "07.25 (TS: 1)".
    static std::string FormatClock(double seconds, float timeScale);

private:
    void show(const std::string& line);

    static inline NVisualLogger* instance = nullptr;
    static inline bool writingToLog = false;  // Log is writing its own line to the engine's log

    float clearTimer = 0;
    std::vector<std::string> text;
    std::string textOneLine;
    std::string time;
    engine::Rect logRect;
    engine::Rect timeRect;
    engine::gui::Style style;
};
