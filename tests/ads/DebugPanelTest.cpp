// The ad debug panel's eight actions, called by name as the panel's buttons call them.
#include "AdsWorld.h"
#include "platform/json/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using adstest::AdsWorld;
using VoEvents::VoEvents;

// Calls the panel's actions through the engine's lookup by operation name, with no GUI attached,
// so it is the actions themselves that must respect ccDebugMode, not just the drawing. SetUp
// starts a world with a bridge object, the target of the calls, and clears the record so that only
// the actions' own plug-in calls are compared. The last test needs no world: it asks
// DebugPanelButtons for the layout of a given screen size.
class DebugPanel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        VoEvents::customCodeEnable = true;
        VoEvents::ccDebugMode = GetParam();
        world.readConfiguration();
        bridge = &world.createBridge();
        world.frames(1);
        world.fake().setBoolResult(adstest::kEventClass, "addAdListener", true);
        world.fake().clearRecord();
    }
    AdsWorld world;
    engine::Object* bridge = nullptr;
};

TEST_P(DebugPanel, EachButtonDoesWhatItSaysOnlyWhileThePanelIsShown) {
    const bool shown = GetParam();
    struct Case {
        const char* operation;
        std::vector<std::string> calls;  // on com.vo.events.Event
        std::string consoleAdds;
    };
    const std::vector<Case> cases{
        {"OnShowInterstitial_Click", {"com.vo.events.Event.showMandatoryInterstitial()"}, ""},
        {"OnBannerAddAdListener_Click",
         {R"(com.vo.events.Event.addAdListener("VoEvents", "banner"))"},
         "AddListener (VoEvents,banner). Result : True\n"},
        {"OnBannerRemoveAdListener_Click",
         {R"(com.vo.events.Event.removeAdListener("VoEvents", "banner"))"},
         "removeAdListener (VoEvents,banner). Result : False\n"},
        {"OnInterstitialAddAdListener_Click",
         {R"(com.vo.events.Event.addAdListener("VoEvents", "interstitial"))"},
         "AddListener (VoEvents,interstitial). Result : True\n"},
        {"OnInterstitialRemoveAdListener_Click",
         {R"(com.vo.events.Event.removeAdListener("VoEvents", "interstitial"))"},
         "removeAdListener (VoEvents,interstitial). Result : False\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        world.fake().clearRecord();
        VoEvents::DebugConsole = "Console\nkept\n";
        // True is expected with the panel hidden too: the operation is found and decides by itself
        // to do nothing. Without this assertion a misspelt name would pass as a correct no-op in
        // that mode.
        ASSERT_TRUE(world.engine.callOperation(*bridge, c.operation));
        EXPECT_EQ(world.pluginCalls(), shown ? c.calls : std::vector<std::string>{});
        EXPECT_EQ(VoEvents::DebugConsole, "Console\nkept\n" + (shown ? c.consoleAdds : std::string()));
    }

    // Clearing is tested apart from the table because it replaces the text instead of adding to
    // it; the "Console" heading line stays.
    VoEvents::DebugConsole = "Console\nsomething\n";
    world.engine.callOperation(*bridge, "OnClearLog_Click");
    EXPECT_EQ(VoEvents::DebugConsole, shown ? "Console\n" : "Console\nsomething\n");
}

TEST_P(DebugPanel, TheSocialButtonsSendTheirSampleProfiles) {
    world.engine.callOperation(*bridge, "OnSocialFB_Click");
    world.engine.callOperation(*bridge, "OnSocialVK_Click");
    std::vector<engine::json::Value> sent;
    for (const engine::JavaCall& call : world.fake().calls()) {
        if (call.member != "setUserInfo") continue;
        // A fatal check, since the next line reads the first argument without testing that there
        // is one.
        ASSERT_EQ(call.args.size(), 1u);
        sent.push_back(engine::json::parse(*call.args[0].textValue()));
    }
    if (!GetParam()) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    // Parsed values are compared, so spacing in the message does not matter. The order is that of
    // the two calls, FB then VK, and 25 and 36 are the ages on the world's fixed date, 1 March
    // 2026.
    EXPECT_THAT(sent,
                ElementsAre(engine::json::parse(
                                R"({"gender":"male","birthday":"2000:10:02","marital_status":"single","age":"25"})"),
                            engine::json::parse(R"({"gender":"female","birthday":"1990:02:20",
                                                    "marital_status":"actively searching","age":"36"})")));
}

INSTANTIATE_TEST_SUITE_P(DebugMode, DebugPanel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "On" : "Off"; });

TEST(DebugPanelLayout, CaptionsAndRectanglesFollowTheScreenHalves) {
    const auto buttons = VoEvents::DebugPanelButtons(1281, 721);  // halves round down: 640, 360
    std::vector<std::string> captions;
    for (const auto& b : buttons) captions.push_back(b.caption);
    EXPECT_THAT(captions, ElementsAre("Clear Log", "Show Interstitial", "Banner\n AddAdListener",
                                      "Banner\n removeAdListener", "Interstitial\n AddAdListener",
                                      "Interstitial \nremoveAdListener", "SocialSDK FB", "SocialSDK VK"));
    const auto rect = [](const VoEvents::DebugPanelButton& b) {
        return std::vector<int>{b.left, b.top, b.width, b.height};
    };
    // Even indexes are the left column and odd ones the right, with the top at 160 + 100 × (index
    // / 2): index 5 gives 360 and index 7 gives 460.
    EXPECT_EQ(rect(buttons[0]), (std::vector<int>{640, 160, 100, 100}));
    EXPECT_EQ(rect(buttons[5]), (std::vector<int>{740, 360, 130, 100}));
    EXPECT_EQ(rect(buttons[7]), (std::vector<int>{740, 460, 130, 100}));
    // Ties the caption at this index to its handler, so that reordering one without the other is
    // noticed.
    EXPECT_EQ(buttons[2].action, &VoEvents::OnBannerAddAdListener_Click);
}

}  // namespace
