#pragma once
// A small game of the designers' fixture content (tests/app/data/designer), copied to a temporary
// folder so that tests may edit its files, running in this process with a headless overlay.

#include "app/Game.h"
#include "app/GameDefinition.h"
#include "platform/core/Engine.h"
#include "platform/gui/Gui.h"
#include "platform/gui/HeadlessGui.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace designertest {

namespace fs = std::filesystem;

class DesignerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(GAME_SOURCE_DIR) / "tests" / "app" / "data" / "designer", content.path(), fs::copy_options::recursive);
        game::registerAllComponents(game::GameDefinition{});  // the template's own types: the fixture needs no game's
        engine::setResources(std::make_shared<engine::Resources>(content.path().string()));
        sink = std::make_shared<engine::MemoryLogSink>();
        engine::log::addSink(sink);
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.contentDir = content.path().string()});
        pointer = std::make_shared<engine::gui::SyntheticPointer>();
        gui = std::make_shared<engine::gui::Gui>();
        gui->setBackend(std::make_shared<engine::gui::HeadlessGuiBackend>(pointer));
        engine::gui::attach(*engine, gui);
        engine->loadBuildList();
        engine->loadFirstScene();
        engine->runFrame();
    }
    void TearDown() override {
        engine.reset();
        engine::gui::install(nullptr);
        engine::log::removeSink(sink);
        engine::setResources(std::make_shared<engine::Resources>());
    }

    fs::path file(const std::string& rel) const { return content.path() / rel; }
    std::string read(const std::string& rel) const {
        std::ifstream in(file(rel), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& rel, const std::string& text) const { std::ofstream(file(rel), std::ios::trunc) << text; }
    // Runs frames (10 ms apart, as a slow game would) until `done` or three seconds have passed.
    bool runUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            engine->runFrame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    const engine::gui::Frame& drawn() const { return gui->lastFrame(); }

    engine::test::TempFolder content{"designer"};
    std::shared_ptr<engine::MemoryLogSink> sink;
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<engine::gui::SyntheticPointer> pointer;
    std::shared_ptr<engine::gui::Gui> gui;
};

}  // namespace designertest
