/*
 * Prepares a boot without running it: SetUp writes the content files, points the engine's
 * resources at them, registers the components and hands over the scene builders. A test then adds
 * plug-in names or other files, may set configureBootstrap, and runs the engine itself. It judges
 * the outcome by the captured log lines and by the objects that are alive.
 */
#pragma once
// A headless boot: a content folder of the test's own (CustomCode resources, both configuration
// files), the boot scene "SceneCustomCode" holding the bootstrap and a "menu" scene, both built by
// code. Plug-in stand-ins are registered under the plug-in names by each test.

#include "config/Registration.h"
#include "config/VoParseJsonConfig.h"
#include "diagnostics/LogCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "startup/CustomResourcesManager.h"
#include "startup/Registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace boot_test {

inline const char* VALID_BUILDS = R"({"build_params": [{"language": ["EN"], "bundle": "com.fpsgame.shooter",
    "innerID": "shooter", "platform": "android", "payment": "free", "unlock": false, "has_banner": true,
    "build_type": "release"}]})";
inline const char* VALID_PROJECT = R"({"project_info": {"available_languages": ["EN"], "banner_method": "strip",
    "banner_position": {"x": "center", "y": "bottom"}, "orientation": "ll", "resolutions": []}})";

// Has no behaviour; finding one shows that the menu scene was built.
struct MenuMarker : engine::Component {};

class BootFixture : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/boot-test-XXXXXX";
        // A failure here leaves SetUp before anything is written relative to an empty folder path.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder / "StreamingAssets");
        std::filesystem::create_directories(folder / "Resources" / "CustomCode");
        write("StreamingAssets/vo_builds.txt", VALID_BUILDS);
        write("StreamingAssets/vo_project.txt", VALID_PROJECT);
        engine::setResources(std::make_shared<engine::Resources>(folder.string()));
        engine::setDevice(nullptr);
        registerConfigComponents(engine::registry());
        registerStartupComponents(engine::registry());

        // "level1" is listed but gets no builder here.
        engine.setBuildList({{0, "SceneCustomCode", ""}, {1, "menu", ""}, {2, "level1", ""}});
        engine.setSceneBuilder("SceneCustomCode", [this](engine::Engine& e) {
            auto& boot = e.createObject("CustomResourcesManager");
            auto* manager = boot.addComponent<CustomCode::CustomResourcesManager>();
            // The hook is read when the scene is built, so a test can set it after SetUp but
            // before the scene loads. It runs once addComponent has returned.
            if (configureBootstrap) configureBootstrap(*manager);
        });
        engine.setSceneBuilder("menu", [](engine::Engine& e) { e.createObject("menu-object").addComponent<MenuMarker>(); });
    }
    void TearDown() override {
        engine::setResources(nullptr);
        std::filesystem::remove_all(folder);
        LogCapture::TearDown();
    }

    // Replaces the whole file and closes it before returning; its folder must exist already.
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(folder / relative, std::ios::binary | std::ios::trunc) << text;
    }
    // The name "Ads", for example, gives Resources/CustomCode/Ads.txt.
    void addPluginNames(const std::vector<std::string>& names) {
        for (const auto& n : names) write("Resources/CustomCode/" + n + ".txt", "plug-in");
    }

    // Keeps the order of logging, so tests can compare sequences.
    std::vector<std::string> lines(engine::LogType type) const {
        std::vector<std::string> out;
        for (const auto& e : sink->entries())
            if (e.type == type) out.push_back(e.message);
        return out;
    }
    std::vector<std::string> startPluginLines() const {
        std::vector<std::string> out;
        for (const auto& line : lines(engine::LogType::Log))
            if (line.starts_with("CustomResourceManager: Start plugin: ")) out.push_back(line);
        return out;
    }
    // An object marked destroyed does not count, even while the engine still lists it.
    int countObjects(const std::string& name) const {
        int n = 0;
        for (engine::Object* o : engine.allObjects())
            if (o->name() == name && !o->isDestroyed()) ++n;
        return n;
    }

    std::function<void(CustomCode::CustomResourcesManager&)> configureBootstrap;
    std::filesystem::path folder;
    // Declared last and so destroyed first, while the hook and folder its scene builder can reach
    // still exist.
    engine::Engine engine;
};

}  // namespace boot_test
