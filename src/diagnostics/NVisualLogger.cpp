/*
 * Keeps a bounded list of recent log lines and draws it with a clock over the game. Lines arrive
 * through Log or, by way of handleEngineLog, through HandleLog; both end in show, which rebuilds
 * the joined text that onOverlay draws. onFrame removes the oldest line after a quiet spell. The
 * hooks act only for the live instance, so a duplicate stays inert.
 */
#include "diagnostics/NVisualLogger.h"

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"

#include <charconv>
#include <cstdio>

namespace {

void handleEngineLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    if (NVisualLogger* logger = NVisualLogger::Instance()) logger->HandleLog(message, stackTrace, type);
}

}  // namespace

void NVisualLogger::onCreated() {
    if (instance) {
        engine().destroy(object());
        return;
    }
    // Must come before the Log call below, which does nothing while instance is null.
    instance = this;
    Init();
    engine().keepAcrossLoads(object());
    Log("Logger inited.");
}

void NVisualLogger::Init() {
    const int width = engine::device().screenWidth();
    const int height = engine::device().screenHeight();
    logRect = {5, 5, static_cast<float>(width), static_cast<float>(height / 2)};
    timeRect = {static_cast<float>(width - 250), 5, 240, 50};
    style = engine::gui::Style{};
    style.fontSize = 22;
    style.bold = true;
    style.textColor = engine::Color{1, 0, 0, 1};
    engine::log::setMainThreadCallback(&handleEngineLog);
}

void NVisualLogger::Log(const std::string& msg) {
    if (!instance) return;
    if (instance->VisualDebug) instance->show(msg);
    // The callback in the main-thread slot would bring this line back; it is shown already.
    writingToLog = true;
    // The flag has to drop on a throw too, or HandleLog would ignore every later engine line.
    try {
        engine::log::info(msg);
    } catch (...) {
        writingToLog = false;
        throw;
    }
    writingToLog = false;
}

void NVisualLogger::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    if (writingToLog || !VisualDebug) return;
    // The line is in the engine's log already: it is only shown.
    show(type == engine::LogType::Exception ? logString + "\n" + stackTrace : logString);
}

void NVisualLogger::show(const std::string& line) {
    // With 200 lines held, one goes before the new one is added, so the list stays at 200.
    if (text.size() >= MAX_LINES) text.erase(text.begin());
    text.push_back(line + "\n");
    UpdateText();
    clearTimer = 0;
}

void NVisualLogger::UpdateText() {
    textOneLine.clear();
    for (const std::string& line : text) textOneLine += line;
}

void NVisualLogger::ClearLine() {
    if (!text.empty()) text.erase(text.begin());
    UpdateText();
    // Each line needs its own quiet spell: at ClearTime 3, three lines take a little over nine
    // seconds to go.
    clearTimer = 0;
}

void NVisualLogger::onFrame() {
    if (instance != this) return;
    clearTimer += engine::time().deltaTime;
    if (ClearTime < clearTimer) ClearLine();
}

std::string NVisualLogger::FormatClock(double seconds, float timeScale) {
    char clock[64];
    // Pads to five characters with two decimals: 7.25 gives "07.25", 123.456 gives "123.46".
    std::snprintf(clock, sizeof clock, "%05.2f", seconds);
    char scale[32];
    // Gives the shortest form, such as "1" or "0.5", without a terminator, so the string ends at
    // result.ptr.
    const auto result = std::to_chars(scale, scale + sizeof scale, timeScale);
    return std::string(clock) + " (TS: " + std::string(scale, result.ptr) + ")";
}

void NVisualLogger::onOverlay() {
    if (instance != this || !VisualDebug) return;
    time = FormatClock(engine::time().realtimeSinceStartup, engine::time().timeScale);
    engine::gui::Gui& gui = engine::gui::current();
    gui.label(logRect, textOneLine, style);
    gui.label(timeRect, time, style);
}

void NVisualLogger::onDestroyed() {
    // A duplicate being destroyed must not clear the pointer to the live logger.
    if (instance != this) return;
    instance = nullptr;
}

void NVisualLogger::Register(engine::Registry& registry) {
    registry.add<NVisualLogger>("NVisualLogger", "Draws recent log lines over the game")
        .field("VisualDebug", &NVisualLogger::VisualDebug, "Collect log lines and draw them over the game")
        .field("ClearTime", &NVisualLogger::ClearTime, "Seconds of quiet after which the oldest line goes");
}
