#pragma once
// A headless engine with the GUI and a synthetic pointer, the shipped content's resources, a
// captured log, and a log console on the object "VoLogger" as the bootstrap makes it.
//
//   ConsoleWorld world;                       // the console is enabled through the cc settings
//   world.startConsole();
//   engine::log::info("hello");
//   world.frames(1);
//   world.rows();                             // the texts of the rows shown

#include "diagnostics/VoLogger.h"
#include "diagnostics/VoLoggerConsole.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "support/GuiWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diagtest {

using VoLoggingConsole::VoLoggerConsole;

class ConsoleWorld : public engine::test::GuiWorld {
public:
    explicit ConsoleWorld(int width = 1280, int height = 720, const std::string& content = GAME_CONTENT_DIR)
        : GuiWorld(width, height) {
        engine::log::setTerminal(false);
        engine::log::addSink(log);
        engine::setInput(nullptr);
        engine::setResources(std::make_shared<engine::Resources>(content));
        engine.addFrameStartHook([this] {
            engine::input().beginFrame();
            for (const auto& feed : inputFeed) feed(engine::input());
            inputFeed.clear();
            engine::log::deliverPending();
        });
        VoLoggerConsole::customCodeEnable = true;
        VoLoggerConsole::ccDebugMode = true;
        VoLoggerConsole::ccToggleKey = engine::KeyCode::BackQuote;
        VoLoggerConsole::ccShakeAcceleration = 5;
    }
    ~ConsoleWorld() {
        engine::log::setMainThreadCallback({});
        engine::log::setAnyThreadCallback({});
        engine::log::removeSink(log);
        engine::log::setTerminal(true);
        engine::setResources(nullptr);
        engine::setInput(nullptr);
    }

    // The console's object and component, started in one frame.
    VoLoggerConsole& startConsole() {
        engine::Object& object = engine.createObject("VoLogger");
        console = object.addComponent<VoLoggerConsole>();
        frames(1);
        return *console;
    }

    // A key that goes down in one frame and up in the next.
    void tapKey(engine::KeyCode key) {
        inputFeed.push_back([key](engine::Input& input) { input.pressKey(key); });
        frames(1);
        inputFeed.push_back([key](engine::Input& input) { input.releaseKey(key); });
        frames(1);
    }

    bool windowShown() const { return frame().find(VoLoggerConsole::windowTitle, engine::gui::DrawnWidget::Kind::Window); }

    // The labels of the console's rows, top to bottom (the labels inside its window).
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto* w : frame().all(engine::gui::DrawnWidget::Kind::Label))
            if (w->windowId == VoLoggerConsole::WINDOW_ID) out.push_back(w->text);
        return out;
    }
    // The texts of the count boxes of the collapsed view, top to bottom.
    std::vector<std::string> counts() const {
        std::vector<std::string> out;
        for (const auto* w : frame().all(engine::gui::DrawnWidget::Kind::Box))
            if (w->windowId == VoLoggerConsole::WINDOW_ID && !w->text.empty() && !w->hasImage) out.push_back(w->text);
        return out;
    }
    // Presses the console's button with this caption where it was last drawn.
    void press(const std::string& caption) {
        const engine::gui::DrawnWidget* button = frame().find(caption, engine::gui::DrawnWidget::Kind::Button);
        ASSERT_NE(button, nullptr) << caption;
        click(button->rect.x + button->rect.w / 2, button->rect.y + button->rect.h / 2);
    }

    std::shared_ptr<engine::MemoryLogSink> log = std::make_shared<engine::MemoryLogSink>();
    VoLoggerConsole* console = nullptr;
    // Fed into the input at the start of the next frame, after the input's frame has begun.
    std::vector<std::function<void(engine::Input&)>> inputFeed;
};

}  // namespace diagtest
