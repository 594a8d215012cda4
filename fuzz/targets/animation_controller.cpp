// An animator controller file (Resources/Animators/*.json) as the game reads it: named by an
// Animator in a scene file, read when the scene loads, then played for a second of game time while
// game code sets every bool and trigger the controller declares. Controllers are read once per
// path and content folder, so inputs alternate between two content folders.
#include "FuzzSupport.h"

#include "app/Game.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Soldier", "children": [
     {"name": "Body", "children": [{"name": "ArmR"}, {"name": "ArmL"}]},
     {"name": "LegL"}, {"name": "LegR"}, {"name": "Head"}],
   "components": [{"type": "Animator", "fields": {"controller": "Animators/Fuzz"}}]}
]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ContentOverlay contents[2] = {fuzz::ContentOverlay({"Resources/Animators/Fuzz.json", "scenes/anim.json"}),
                                               fuzz::ContentOverlay({"Resources/Animators/Fuzz.json", "scenes/anim.json"})};
    static int turn = 0;
    static const bool ready = [] {
        fuzz::quietLog();
        engine::setJava(std::make_shared<engine::RecordingJavaBridge>());
        engine::setDevice(std::make_shared<engine::Device>());
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        engine::setInput(std::make_shared<engine::Input>());
        game::registerAllComponents(game::linkedGame());
        for (const fuzz::ContentOverlay& c : contents) c.write(kScene, 1);
        return true;
    }();
    (void)ready;
    const fuzz::ContentOverlay& content = contents[turn];
    turn = 1 - turn;
    content.write(fuzz::text(data, size));
    engine::setResources(std::make_shared<engine::Resources>(content.root().string()));

    engine::Engine engine({.contentDir = content.root().string()});
    engine.setBuildList({{0, "anim", content.path("scenes/anim.json").string()}});
    try {
        engine.loadFirstScene();
    } catch (const engine::Exception&) {
        return 0;  // a faulty controller stops the scene's load with an error naming the file
    }
    auto* animator = engine.findComponent<animation::Animator>();
    for (int frame = 0; frame < 60; ++frame) {
        if (animator && animator->currentController() && frame % 10 == 0) {
            for (const animation::Parameter& p : animator->currentController()->parameters()) {
                if (p.kind == animation::ParameterKind::Trigger)
                    animator->SetTrigger(p.name);
                else
                    animator->SetBool(p.name, frame % 20 == 0);
            }
        }
        engine.runFrame();
    }
    engine.shutdown();
    return 0;
}
