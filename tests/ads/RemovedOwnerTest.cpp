// The run-now-or-later entry points that keep their callers in class-wide lists until start-up
// ends: a component that asked to be called and was removed before then is not called.
#include "AdsWorld.h"
#include "config/MParseJsonConfig.h"
#include "startup/CustomResourcesManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using adstest::AdsWorld;
using ::testing::ElementsAre;

std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

enum class EntryPoint { AdBridge, Bootstrap, ConfigReader };

// In its first frame it asks the entry point for a call, and leaves at once when told to; the
// handlers touch no member, so that a call to a removed waiter shows in `calls`, not as a crash.
class Waiter : public engine::Component {
public:
    EntryPoint entry = EntryPoint::AdBridge;
    bool leaves = true;
    std::string name;
    void onFrame() override {
        if (asked_) return;
        asked_ = true;
        if (leaves) {
            ask(&Waiter::HandleLeaver, &Waiter::HandleLeaverFile);
            engine().destroy(object());
        } else {
            ask(&Waiter::HandleStayer, &Waiter::HandleStayerFile);
        }
    }
    void HandleLeaver() { calls().push_back("leaver"); }
    void HandleStayer() { calls().push_back("stayer"); }
    void HandleLeaverFile(bool) { calls().push_back("leaver"); }
    void HandleStayerFile(bool) { calls().push_back("stayer"); }

private:
    void ask(void (Waiter::*handler)(), void (Waiter::*fileHandler)(bool)) {
        switch (entry) {
            case EntryPoint::AdBridge: VoEvents::VoEvents::isInitPlugin(this, handler); break;
            case EntryPoint::Bootstrap: CustomCode::CustomResourcesManager::isInitPlugin(this, handler); break;
            case EntryPoint::ConfigReader: MParseJsonConfig::ParseConfigFile(TypeJson::BuildParams, this, fileHandler); break;
        }
    }
    bool asked_ = false;
};

struct Case {
    const char* name;
    EntryPoint entry;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RemovedOwner : public ::testing::TestWithParam<Case> {};

TEST_P(RemovedOwner, AWaiterRemovedBeforeStartUpEndsIsNotCalledAndOneThatStaysIsCalledOnce) {
    calls().clear();
    AdsWorld world;
    for (const bool leaves : {true, false}) {
        auto* waiter = world.engine.createObject(leaves ? "leaver" : "stayer").addComponent<Waiter>();
        waiter->entry = GetParam().entry;
        waiter->leaves = leaves;
    }
    world.frames(1);  // both ask; the leaver is gone at the end of the frame
    ASSERT_EQ(world.engine.find("leaver"), nullptr);
    ASSERT_TRUE(calls().empty());

    // Start-up ends.
    switch (GetParam().entry) {
        case EntryPoint::AdBridge:
            world.readConfiguration();
            world.createBridge();
            ASSERT_TRUE(VoEvents::VoEvents::isInit);
            break;
        case EntryPoint::Bootstrap:
            // What the bootstrap does once it has loaded scene 1.
            CustomCode::CustomResourcesManager::EndInit.raise();
            break;
        case EntryPoint::ConfigReader:
            break;  // the reader it made reads the file in the next frames
    }
    world.frames(3);
    EXPECT_THAT(calls(), ElementsAre("stayer"));
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, RemovedOwner,
                         ::testing::Values(Case{"VoEventsIsInitPlugin", EntryPoint::AdBridge},
                                           Case{"CustomResourcesManagerIsInitPlugin", EntryPoint::Bootstrap},
                                           Case{"MParseJsonConfigParseConfigFile", EntryPoint::ConfigReader}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
