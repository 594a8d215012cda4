// A scene file as the engine loads it on a scene switch, in a game that runs on: each input is the
// file of the build list's scene 1, switched to from scene 0 and run for a few frames, then left
// again. A file that fails to load is reported, the old scene stays, and nothing of the file is kept.
#include "FuzzSupport.h"

#include "app/Game.h"
#include "app/PlatformHooks.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

namespace {

struct SceneWorld {
    fuzz::ContentOverlay content{{"scenes/fuzz.json"}};
    std::shared_ptr<engine::RecordingJavaBridge> java = std::make_shared<engine::RecordingJavaBridge>();
    std::unique_ptr<engine::Engine> engine;

    SceneWorld() {
        fuzz::quietLog();
        engine::setDevice(std::make_shared<engine::Device>());
        engine::setResources(std::make_shared<engine::Resources>(content.root().string()));
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        engine::setInput(std::make_shared<engine::Input>());
        engine::setJava(java);
        game::registerAllComponents(game::linkedGame());
        engine = std::make_unique<engine::Engine>(engine::EngineOptions{.contentDir = content.root().string()});
        game::addPlatformHooks(*engine, nullptr);
        engine->setBuildList({{0, "start", ""}, {1, "fuzz", content.path("scenes/fuzz.json").string()}});
        engine->setSceneBuilder("start", [](engine::Engine&) {});
        engine->loadFirstScene();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SceneWorld world;
    engine::Engine& engine = *world.engine;
    world.content.write(fuzz::text(data, size));
    const std::size_t before = engine.allObjects().size();
    engine.loadScene(1);
    engine.runFrame();
    if (engine.activeSceneName() != "fuzz" && engine.allObjects().size() != before)
        fuzz::fail("a scene that failed to load left objects behind");
    engine.runFrame();
    engine.runFrame();
    engine.loadScene(0);
    engine.runFrame();
    world.java->clearRecord();
    return 0;
}
