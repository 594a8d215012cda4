#pragma once
// A headless engine for the menus: the build list "SceneCustomCode", "menu", "level1", "level2"
// with scenes built by code, the UI and menu components registered, the log captured, the
// preferences in a fresh SQLite file and the bootstrap counted as finished.

#include "diagnostics/LogCapture.h"
#include "localization/Localizator.h"
#include "menus/Registration.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/ui/Widgets.h"
#include "startup/CustomResourcesManager.h"
#include "support/TempFolder.h"

#include <functional>
#include <memory>
#include <string>

class MenusFixture : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        engine::registerUiComponents(engine::registry());
        Menus::registerMenusComponents(engine::registry());
        engine::setDevice(nullptr);
        engine::device().setPlatform(engine::RuntimePlatform::Android);
        engine::setInput(nullptr);
        engine::setPrefs(std::make_shared<engine::SqlitePreferences>(folder / "prefs.sqlite"));
        CustomCode::CustomResourcesManager::isInit = true;
        engine.setBuildList({{0, "SceneCustomCode", ""}, {1, "menu", ""}, {2, "level1", ""}, {3, "level2", ""}});
        for (const char* name : {"SceneCustomCode", "menu", "level1", "level2"})
            engine.setSceneBuilder(name, [this, name](engine::Engine& e) {
                if (auto it = builders.find(name); it != builders.end()) it->second(e);
            });
        engine.addFrameStartHook([this] {
            engine::input().beginFrame();
            if (feed) {
                auto f = std::move(feed);
                feed = nullptr;
                f();
            }
        });
    }
    void TearDown() override {
        engine.shutdown();
        engine::setPrefs(nullptr);
        engine::setInput(nullptr);
        LogCapture::TearDown();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame();
    }
    // Runs the frames of `s` seconds of the headless clock (60 a second).
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    void frameWith(std::function<void()> f) {
        feed = std::move(f);
        engine.runFrame();
    }
    void pressEscape() {
        frameWith([] { engine::input().pressKey(engine::KeyCode::Escape); });
        frameWith([] { engine::input().releaseKey(engine::KeyCode::Escape); });
    }
    bool logged(const std::string& text) const {
        for (const auto& m : sink->messages())
            if (m == text) return true;
        return false;
    }
    int loggedCount(const std::string& text) const {
        int n = 0;
        for (const auto& m : sink->messages()) n += m == text;
        return n;
    }

    std::map<std::string, std::function<void(engine::Engine&)>> builders;
    std::function<void()> feed;
    engine::test::TempFolder folder{"menus-test"};
    engine::Engine engine;
};

// An object with a plain widget under `parent`, made with `name`.
inline engine::Object& widgetObject(engine::Engine& e, const std::string& name, engine::Object* parent) {
    engine::Object& o = e.createObject(name);
    if (parent) o.setParent(parent, false);
    o.addComponent<engine::UIWidget>();
    return o;
}
