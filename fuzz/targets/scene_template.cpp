// A template file as the engine reads it when a component copies the template: read once per
// engine, then copied into the scene and run for a few frames. A fresh engine per input, since an
// engine reads each template only once.
#include "FuzzSupport.h"

#include "app/Game.h"
#include "app/PlatformHooks.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ContentOverlay content({"templates/Fuzz.json"});
    static const std::shared_ptr<engine::RecordingJavaBridge> java = [] {
        fuzz::quietLog();
        auto fake = std::make_shared<engine::RecordingJavaBridge>();
        engine::setJava(fake);
        engine::setDevice(std::make_shared<engine::Device>());
        engine::setResources(std::make_shared<engine::Resources>(content.root().string()));
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        engine::setInput(std::make_shared<engine::Input>());
        game::registerAllComponents(game::linkedGame());
        return fake;
    }();
    content.write(fuzz::text(data, size));
    {
        engine::Engine engine({.contentDir = content.root().string()});
        game::addPlatformHooks(engine, nullptr);
        engine.setBuildList({{0, "start", ""}});
        engine.setSceneBuilder("start", [](engine::Engine&) {});
        engine.loadFirstScene();
        try {
            engine::Object& prototype = engine.templateObject("Fuzz");
            engine.instantiate(prototype);
            engine.instantiate(prototype, engine::Vec3{1, 2, 3});
        } catch (const engine::Exception&) {
            // A faulty template: the error names the file; the scene goes on without it.
        }
        engine.runFrame();
        engine.runFrame();
        engine.shutdown();
    }
    java->clearRecord();
    return 0;
}
