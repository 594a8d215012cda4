// The ad debug panel drawn on the headless GUI: its caption, the running console text, and its
// eight buttons pressed by the synthetic pointer at their rectangles (halves of the screen).
#include "AdsWorld.h"
#include "platform/json/Json.h"
#include "support/GuiWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using adstest::AdsWorld;
using engine::Rect;
using engine::gui::DrawnWidget;
using VoEvents::VoEvents;

// Each test runs twice, with ccDebugMode off and on, against an engine world that has a 1280 by
// 720 GUI attached. A test runs a frame so that the panel is drawn, looks widgets up in the
// recorded frame, or clicks rectangles and compares the plug-in calls and the console text that
// follow. With the mode off, the same clicks must change nothing. DebugConsole and the switches
// are static members of VoEvents, so SetUp and the tests write them before relying on them.
class DebugPanelDraw : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        VoEvents::customCodeEnable = true;
        VoEvents::ccDebugMode = GetParam();
        world.readConfiguration();
        world.createBridge();
        world.frames(2);
        // Adding is answered with true, while removing keeps the fake's default answer, hence
        // "Result : True" and "Result : False" in the expected console lines.
        world.fake().setBoolResult(adstest::kEventClass, "addAdListener", true);
        world.fake().clearRecord();
    }
    AdsWorld world;
    engine::test::AttachedGui gui{world.engine, 1280, 720};  // halves 640 and 360
};

TEST_P(DebugPanelDraw, EachButtonAtItsRectangleDoesItsActionOnlyWhileThePanelIsShown) {
    const bool shown = GetParam();
    struct Case {
        Rect rect;
        std::string caption;
        std::vector<std::string> calls;
        std::string console;  // DebugConsole after the press, from "Console\nkept\n"
    };
    // The columns start at 640 and, one button width further, at 740. The rows are 100 apart,
    // starting 200 above the middle: 360 - 200 = 160.
    const std::vector<Case> cases{
        {{640, 160, 100, 100}, "Clear Log", {}, "Console\n"},
        {{740, 160, 130, 100}, "Show Interstitial", {"com.vo.events.Event.showMandatoryInterstitial()"}, "Console\nkept\n"},
        {{640, 260, 100, 100}, "Banner\n AddAdListener",
         {R"(com.vo.events.Event.addAdListener("VoEvents", "banner"))"},
         "Console\nkept\nAddListener (VoEvents,banner). Result : True\n"},
        {{740, 260, 130, 100}, "Banner\n removeAdListener",
         {R"(com.vo.events.Event.removeAdListener("VoEvents", "banner"))"},
         "Console\nkept\nremoveAdListener (VoEvents,banner). Result : False\n"},
        {{640, 360, 100, 100}, "Interstitial\n AddAdListener",
         {R"(com.vo.events.Event.addAdListener("VoEvents", "interstitial"))"},
         "Console\nkept\nAddListener (VoEvents,interstitial). Result : True\n"},
        {{740, 360, 130, 100}, "Interstitial \nremoveAdListener",
         {R"(com.vo.events.Event.removeAdListener("VoEvents", "interstitial"))"},
         "Console\nkept\nremoveAdListener (VoEvents,interstitial). Result : False\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The actions append to this static text, so without the reset one case's line would show
        // up in the next.
        VoEvents::DebugConsole = "Console\nkept\n";
        world.frames(1);
        const DrawnWidget* button = gui.frame().find(c.caption, DrawnWidget::Kind::Button);
        EXPECT_EQ(button != nullptr, shown);
        if (button) {
            EXPECT_EQ(button->rect, c.rect);
        }
        world.fake().clearRecord();
        // Clicked in both modes: with the panel hidden, the press must find nothing to act on.
        gui.click(c.rect);
        EXPECT_EQ(world.pluginCalls(), shown ? c.calls : std::vector<std::string>{});
        EXPECT_EQ(VoEvents::DebugConsole, shown ? c.console : "Console\nkept\n");
    }
}

TEST_P(DebugPanelDraw, TheSocialButtonsSendTheirProfiles) {
    gui.click(Rect{640, 460, 100, 100});
    gui.click(Rect{740, 460, 130, 100});
    std::vector<std::string> genders;
    for (const engine::JavaCall& call : world.fake().calls())
        if (call.member == "setUserInfo") genders.push_back(engine::json::parse(*call.args[0].textValue()).find("gender")->asString());
    const std::vector<std::string> expected = GetParam() ? std::vector<std::string>{"male", "female"} : std::vector<std::string>{};
    EXPECT_EQ(genders, expected);
}

TEST_P(DebugPanelDraw, TheCaptionCoversTheScreenAndTheConsoleTextScrollsDownTheLeftHalf) {
    VoEvents::DebugConsole = "Console\nEvent: click. BannerType: Banner \n";
    world.frames(1);
    // With the mode off not even the caption is drawn, and the lookups below would fail.
    if (!GetParam()) {
        EXPECT_TRUE(gui.frame().widgets.empty());
        return;
    }
    const DrawnWidget* caption = gui.frame().find("VoEvents", DrawnWidget::Kind::Label);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->rect, (Rect{0, 0, 1280, 720}));
    const auto views = gui.frame().all(DrawnWidget::Kind::ScrollView);
    ASSERT_EQ(views.size(), 1u);
    // The view is 590 wide, which leaves a gap of 50 before the first button column at 640.
    EXPECT_EQ(views[0]->rect, (Rect{0, 0, 640 - 50, 720}));
    const DrawnWidget* text = gui.frame().find(VoEvents::DebugConsole, DrawnWidget::Kind::Box);
    ASSERT_NE(text, nullptr);
    // Only the horizontal extent is bounded; the text may grow taller than the view, which
    // scrolls.
    EXPECT_GE(text->rect.x, 0);
    EXPECT_LE(text->rect.x + text->rect.w, 590);
}

INSTANTIATE_TEST_SUITE_P(DebugMode, DebugPanelDraw, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "On" : "Off"; });

}  // namespace
