// The debug overlay's cost per frame on the CPU: the log console drawn with 50 lines, and its
// collapsed view after 1,000 distinct messages (of which the history keeps the last 50), each as
// one whole GUI frame (begin, the console's drawing, end with the library's draw lists built).
// Left out: handing the draw lists to OpenGL and the GPU's work (the headless backend draws
// nothing). Also: what one logged line costs the history when it is full.
//
//   build/release/bench/gui/gui_bench

#include "diagnostics/VoLogger.h"
#include "diagnostics/VoLoggerConsole.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"
#include "platform/gui/HeadlessGui.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using VoLoggingConsole::VoLoggerConsole;

// A started, enabled console on a 1280 x 720 screen with the game's font, and its GUI.
struct ConsoleScene {
    ConsoleScene() {
        engine::log::setTerminal(false);
        engine::setDevice(nullptr);
        engine::device().setScreenSize(1280, 720);
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        engine::gui::GuiOptions options;
        options.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        gui = std::make_shared<engine::gui::Gui>(options);
        gui->setBackend(std::make_shared<engine::gui::HeadlessGuiBackend>());
        engine::gui::install(gui);
        engine.setBuildList({{0, "scene", ""}});
        engine.setSceneBuilder("scene", [](engine::Engine&) {});
        engine.loadFirstScene();
        console = engine.createObject("VoLogger").addComponent<VoLoggerConsole>();
        console->debugMode = true;
        engine.runFrame();
        VoLoggerConsole::ClearHistory();
    }
    ~ConsoleScene() {
        engine.shutdown();
        engine::log::setMainThreadCallback({});
        engine::log::setAnyThreadCallback({});
        engine::gui::install(nullptr);
        engine::log::setTerminal(true);
    }
    // One GUI frame with the console's drawing in it.
    void frame() {
        gui->beginFrame();
        console->onOverlay();
        gui->endFrame();
    }

    engine::Engine engine;
    std::shared_ptr<engine::gui::Gui> gui;
    VoLoggerConsole* console = nullptr;
};

// Lines like the game's: a prefix, a few words, some long enough to wrap.
std::string line(int i) {
    std::string text = "VoAnalytics: Event: StartScene, parametr: sceneName=level" + std::to_string(i);
    if (i % 3 == 0) text += ", and a longer tail that makes this line wrap onto a second one in the window";
    return text;
}

void ConsoleFrame50Lines(benchmark::State& state) {
    ConsoleScene scene;
    for (int i = 0; i < 50; ++i) {
        if (i % 7 == 0)
            engine::log::warning(line(i));
        else
            engine::log::info(line(i));
    }
    scene.frame();
    for (auto _ : state) scene.frame();
    state.counters["rows"] = static_cast<double>(scene.gui->lastFrame().all(engine::gui::DrawnWidget::Kind::Label).size());
}
BENCHMARK(ConsoleFrame50Lines)->Unit(benchmark::kMicrosecond);

void CollapsedFrameAfter1000DistinctMessages(benchmark::State& state) {
    ConsoleScene scene;
    for (int i = 0; i < 1000; ++i) engine::log::info(line(i));
    scene.console->isCollapsed = true;
    scene.frame();
    for (auto _ : state) scene.frame();
    state.counters["rows"] = static_cast<double>(scene.gui->lastFrame().all(engine::gui::DrawnWidget::Kind::Label).size());
}
BENCHMARK(CollapsedFrameAfter1000DistinctMessages)->Unit(benchmark::kMicrosecond);

void LogLineIntoAFullHistory(benchmark::State& state) {
    ConsoleScene scene;
    for (int i = 0; i < 50; ++i) engine::log::info(line(i));
    int i = 50;
    for (auto _ : state) VoLogging::VoLogger::Logger().HandleLog(line(i++ % 1000), "", engine::LogType::Log);
}
BENCHMARK(LogLineIntoAFullHistory)->Unit(benchmark::kMicrosecond);

}  // namespace
