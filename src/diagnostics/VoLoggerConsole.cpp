/*
 * Records engine log lines in a shared, mutex-guarded history and shows them in a draggable
 * window. When the console is enabled, Init registers recordLine, which passes each line to
 * VoLogger's HandleLog on the thread that wrote it. Drawing goes from onOverlay to ConsoleWindow,
 * which works on a copy from GetHistory and so never holds the lock while it draws. onStart must
 * run Init first, since only the component that becomes Instance loads icons, reacts to input or
 * draws.
 */
#include "diagnostics/VoLoggerConsole.h"

#include "diagnostics/VoLogger.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

#include <fstream>
#include <sstream>

namespace VoLoggingConsole {

// All constant-initialised, so the history is usable even from other static initialisers.
std::mutex VoLoggerConsole::historyMutex;
std::vector<VoLoggerConsole::Log> VoLoggerConsole::logs;
std::vector<VoLoggerConsole::Log> VoLoggerConsole::initialTempLogs;
// Starts at a real list, so GetHistory and ClearHistory can dereference it before anything has
// been logged.
std::vector<VoLoggerConsole::Log>* VoLoggerConsole::tempLogs = &VoLoggerConsole::initialTempLogs;
std::vector<VoLoggerConsole::Log> VoLoggerConsole::collapsedLogs;

// All three lists are copied under one lock, so records and counts belong to the same moment and
// the caller can walk them while other threads keep logging.
VoLoggerConsole::History VoLoggerConsole::GetHistory() {
    std::lock_guard lock(historyMutex);
    return History{logs, *tempLogs, collapsedLogs};
}

std::vector<VoLoggerConsole::Log> VoLoggerConsole::ClearHistory() {
    std::lock_guard lock(historyMutex);
    std::vector<Log> cleared;
    // Swapping moves the records out first. tempLogs may refer to logs itself, and clearing it
    // then cannot destroy the records about to be returned.
    cleared.swap(logs);
    tempLogs->clear();
    collapsedLogs.clear();
    return cleared;
}

namespace {

// Every line the engine logs, on the thread that wrote it, goes into the history once.
void recordLine(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    VoLogging::VoLogger::Logger().HandleLog(message, stackTrace, type);
}

// The main-thread slot brings the main thread's lines again, and the other threads' lines a second
// time when the main loop delivers them; the any-thread slot has recorded them all already.
void alreadyRecorded(const std::string&, const std::string&, engine::LogType) {}

}  // namespace

// Sizes come from the screen at construction, with whole-number division for the bar: a 1080 by
// 1920 screen gives a title bar 54 high and a window of 1040 by 1880 at (20, 20).
VoLoggerConsole::VoLoggerConsole() {
    const int width = engine::device().screenWidth();
    const int height = engine::device().screenHeight();
    titleBarRect = {0, 0, 10000, static_cast<float>(width / 20)};
    windowRect = {static_cast<float>(margin), static_cast<float>(margin), static_cast<float>(width - 2 * margin),
                  static_cast<float>(height - 2 * margin)};
}

// Runs in Init and again on each frame while customCodeEnable is set, so a changed cc value takes
// effect on the next frame and overwrites whatever the component's own options held.
void VoLoggerConsole::takeBootstrapSettings() {
    debugMode = ccDebugMode;
    toggleKey = ccToggleKey;
    shakeAcceleration = ccShakeAcceleration;
}

void VoLoggerConsole::Init() {
    if (Instance) {
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossLoads(object());
    // Has to precede the debugMode test, because it can change debugMode.
    if (customCodeEnable) takeBootstrapSettings();
    if (!debugMode) {
        engine::log::setMainThreadCallback({});
        engine::log::setAnyThreadCallback({});
        return;
    }
    // Both slots are filled, but only the any-thread one records. Recording in both would double
    // the repeat counts.
    engine::log::setMainThreadCallback(&alreadyRecorded);
    engine::log::setAnyThreadCallback(&recordLine);
    visible = true;
}

void VoLoggerConsole::onStart() {
    Init();
    // A duplicate stops here, so it does not reload the icon images, which are shared by the whole
    // class.
    if (Instance != this) return;
    loadImages();
}

void VoLoggerConsole::loadImages() {
    struct Icon {
        engine::gui::Image* image;
        const std::string* asset;
    };
    const Icon icons[] = {{&infoIcon, &infoAsset},
                          {&errorIcon, &errorAsset},
                          {&warningIcon, &warningAsset},
                          {&checkboxTrueImage, &checkboxTrueAsset},
                          {&checkboxFalseImage, &checkboxFalseAsset}};
    // Each icon first gets a fresh 200 by 200 image, which remains as the plain box if loading
    // fails. Exceptions are caught per icon, so one bad resource does not keep the others from
    // loading.
    for (const Icon& icon : icons) {
        *icon.image = engine::gui::Image(200, 200);
        std::string problem;
        try {
            const auto file = engine::resources().findFile(*icon.asset, engine::ResourceKind::Image);
            if (!file) {
                problem = "not found";
            } else {
                std::ifstream in(*file, std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                // Reading through rdbuf() leaves the state of the file stream alone, so this test
                // catches a file that could not be opened.
                if (!in && !in.eof()) problem = "cannot be read";
                else if (!icon.image->loadImage(bytes.str())) problem = "cannot be decoded (" + icon.image->error() + ")";
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
        // Init has already set the callbacks, so an enabled console also records this warning in
        // its own history.
        if (!problem.empty())
            engine::log::warning("VoLoggerConsole: image " + *icon.asset + " " + problem + "; a plain box stands in for it");
    }
    // The map points at static images, so the entries stay valid after the component is gone.
    // Error and Exception share one icon, as do Assert and Log.
    logTypeIcons = {{engine::LogType::Error, &errorIcon},     {engine::LogType::Exception, &errorIcon},
                    {engine::LogType::Assert, &infoIcon},     {engine::LogType::Log, &infoIcon},
                    {engine::LogType::Warning, &warningIcon}};
}

void VoLoggerConsole::onFrame() {
    if (Instance != this) return;
    if (customCodeEnable) takeBootstrapSettings();
    if (debugMode) {
        const engine::Input& input = engine::input();
        // The key is tested first and the shake only otherwise, so both in one frame toggle the
        // window once instead of cancelling out.
        if (input.keyDown(toggleKey)) {
            visible = !visible;
        } else {
            const engine::Vec3 a = input.acceleration();
            // Compares squared length, so no root is needed: the default 5 means about 2.24 g. A
            // device at rest gives about 1 and stays below it, while (2, 1, 1) gives 6 and
            // toggles.
            if (a.x * a.x + a.y * a.y + a.z * a.z > shakeAcceleration) visible = !visible;
        }
    } else {
        visible = false;
        // Repeated on every frame while disabled, so lines recorded through VoLogger by other code
        // do not pile up.
        ClearHistory();
    }
}

void VoLoggerConsole::onOverlay() {
    if (Instance != this || !visible) return;
    // The returned rectangle is stored, so a dragged window keeps its new place on the next pass.
    windowRect = engine::gui::current().window(WINDOW_ID, windowRect, [this](int id) { ConsoleWindow(id); }, windowTitle);
}

void VoLoggerConsole::ConsoleWindow(int /*windowID*/) {
    engine::gui::Gui& gui = engine::gui::current();
    const int W = engine::device().screenWidth();
    gui.skin().box.fontSize = W / 30;
    gui.skin().box.fixedWidth = 0;
    gui.skin().box.fixedHeight = 0;

    scrollPosition = gui.beginScrollView(scrollPosition);
    const float w = windowRect.w;
    // Copied once for the whole pass. Holding the lock here instead would block logging threads,
    // and a line logged on this thread while drawing would deadlock, as std::mutex is not
    // recursive.
    const History history = GetHistory();
    auto row = [&](const Log& log, bool withCount) {
        gui.beginHorizontal();
        gui.skin().label.fontSize = W / 25;
        // A type without an entry, or any type before loadImages has filled the map, gets an empty
        // box.
        auto icon = logTypeIcons.find(log.type);
        gui.box(icon == logTypeIcons.end() ? engine::gui::Content() : engine::gui::Content(icon->second),
                {.expandWidth = false, .maxWidth = w / 20, .maxHeight = w / 20});
        gui.label(showStackTrace ? log.stackTrace : log.message);
        if (withCount)
            gui.box(std::to_string(log.logCount), {.expandWidth = false, .minWidth = w / 20, .minHeight = w / 20});
        gui.endHorizontal();
    };
    if (!isCollapsed) {
        for (const Log& log : history.logs) row(log, false);
    } else {
        for (std::size_t i = 0; i < history.collapsedLogs.size(); ++i) {
            // Skips a record whose text equals the one just before it: A, B, B, C draws as A, B,
            // C. Only neighbours are compared.
            if (i > 0 && history.collapsedLogs[i].message == history.collapsedLogs[i - 1].message) continue;
            row(history.collapsedLogs[i], true);
        }
    }
    gui.endScrollView();
    gui.setContentColor({1, 1, 1, 1});

    gui.beginHorizontal();
    gui.skin().box.fontSize = static_cast<int>(w) / 20;
    const float side = w / 15;
    gui.box(isCollapsed ? &checkboxTrueImage : &checkboxFalseImage,
            {.expandWidth = false, .minWidth = side, .maxWidth = side, .minHeight = side, .maxHeight = side});
    // The rows above are already laid out, so a click on any of these buttons shows from the next
    // pass on.
    if (gui.button(collapseLabel, {.expandWidth = false})) isCollapsed = !isCollapsed;
    if (gui.button(stackTraceLabel, {.expandWidth = false})) showStackTrace = !showStackTrace;
    if (gui.button(clearLabel)) ClearHistory();
    gui.endHorizontal();

    gui.dragWindow(titleBarRect);
}

void VoLoggerConsole::onDestroyed() {
    if (Instance != this) return;
    // The log callbacks stay registered. They are free functions that do not use Instance, so
    // lines arriving after this point are still recorded.
    Instance = nullptr;
}

// Only the component's own options are offered as fields; the cc settings are static and arrive
// through takeBootstrapSettings.
void VoLoggerConsole::Register(engine::Registry& registry) {
    registry.add<VoLoggerConsole>("VoLoggerConsole", "The on-screen log console (opened with a key or a shake)")
        .field("debugMode", &VoLoggerConsole::debugMode, "The log console is enabled")
        .field("toggleKey", &VoLoggerConsole::toggleKey, "Key code that shows or hides the console (96: back-quote)")
        .field("shakeAcceleration", &VoLoggerConsole::shakeAcceleration, "Shake threshold that opens the console on a phone (squared acceleration in g)")
        .field("infoAsset", &VoLoggerConsole::infoAsset, "Image resource of the information icon")
        .field("errorAsset", &VoLoggerConsole::errorAsset, "Image resource of the error icon")
        .field("warningAsset", &VoLoggerConsole::warningAsset, "Image resource of the warning icon")
        .field("checkboxTrueAsset", &VoLoggerConsole::checkboxTrueAsset, "Image resource of a ticked check box")
        .field("checkboxFalseAsset", &VoLoggerConsole::checkboxFalseAsset, "Image resource of an empty check box");
}

}  // namespace VoLoggingConsole
