// A scene file together with templates of its own, as a level designer ships them: loaded on a
// scene switch, its template placers placing their copies, and a few frames played. The input's
// first line is the scene, its next three lines are templates/FuzzA.json, FuzzB.json and
// FuzzC.json (JSON fits on one line); the shipped templates are there beside them. A fresh engine
// per input, since an engine reads each template only once.
//
// What must hold: a file that fails to load leaves the scene that was running, and nothing of the
// file stays; a scene that loads does not grow without bound while it plays.
#include "FuzzSupport.h"

#include "app/Game.h"
#include "app/PlatformHooks.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

#include <string>

namespace {

constexpr const char* kFiles[] = {"scenes/fuzz.json", "templates/FuzzA.json", "templates/FuzzB.json", "templates/FuzzC.json"};
constexpr std::size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

// Far more than any loaded file can hold after its placements: the objects of a file and of the
// templates it places, each placement bounded by the file's own limits, times the frames played.
constexpr std::size_t kMaxObjectsAfterFrames = 1'000'000;

struct World {
    fuzz::ContentOverlay content{std::vector<std::string>(std::begin(kFiles), std::end(kFiles))};
    std::shared_ptr<engine::RecordingJavaBridge> java = std::make_shared<engine::RecordingJavaBridge>();

    World() {
        fuzz::quietLog();
        engine::setDevice(std::make_shared<engine::Device>());
        engine::setResources(std::make_shared<engine::Resources>(content.root().string()));
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        engine::setInput(std::make_shared<engine::Input>());
        engine::setJava(java);
        game::registerAllComponents(game::linkedGame());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    const std::vector<std::string> pieces = fuzz::lines(fuzz::text(data, size), kFileCount);
    for (std::size_t i = 0; i < kFileCount; ++i) world.content.write(pieces[i], i);
    {
        engine::Engine engine({.contentDir = world.content.root().string()});
        game::addPlatformHooks(engine, nullptr);
        engine.setBuildList({{0, "start", ""}, {1, "fuzz", world.content.path(kFiles[0]).string()}});
        engine.setSceneBuilder("start", [](engine::Engine&) {});
        engine.loadFirstScene();
        const std::size_t before = engine.allObjects().size();
        engine.loadScene(1);
        engine.runFrame();
        const bool loaded = engine.activeSceneName() == "fuzz";
        if (!loaded && engine.allObjects().size() != before) fuzz::fail("a scene that failed to load left objects behind");
        for (int frame = 0; frame < 3; ++frame) engine.runFrame();
        if (engine.allObjects().size() > kMaxObjectsAfterFrames) fuzz::fail("a scene grew without bound while it played");
        engine.shutdown();
    }
    world.java->clearRecord();
    return 0;
}
