#pragma once
// An engine on a one-scene content folder written by the test, with the render components
// registered: the scene's objects are what the renderer would draw.

#include "platform/core/Engine.h"
#include "platform/render/RenderComponents.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace engine::test {

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override { registerRenderComponents(registry()); }

    // Loads {"objects": [...objects...]} as scene 0.
    Engine& load(const std::string& objects) {
        std::filesystem::create_directories(folder / "scenes");
        std::ofstream(folder / "scenes.json") << R"({"scenes": ["scene"]})";
        std::ofstream(folder / "scenes" / "scene.json") << "{\"objects\": [" + objects + "]}";
        engine = std::make_unique<Engine>(EngineOptions{.contentDir = folder.path().string()});
        engine->loadBuildList();
        engine->loadFirstScene();
        return *engine;
    }

    TempFolder folder{"render-scene"};
    std::unique_ptr<Engine> engine;
};

}  // namespace engine::test
