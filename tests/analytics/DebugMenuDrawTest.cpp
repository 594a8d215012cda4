// The analytics debug overlay drawn on the headless GUI and pressed with the synthetic pointer at
// the rectangles of its layout: w is a fifth of the screen width, h an eighth of its height.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AnalyticsFixture.h"
#include "analytics/EventManager.h"
#include "support/GuiWorld.h"

namespace analytics_test {
namespace {

using engine::Rect;
using engine::gui::DrawnWidget;
using ::testing::ElementsAre;
using VoAnalytics::EventManager;

// Draws the overlay on a simulated screen and presses it at rectangles worked out by hand. A test
// gets an admitted manager from liveManager, clicks, and then looks at the drawn widgets, the log
// and the recorded Java calls.
class DebugMenuDraw : public AnalyticsFixture {
protected:
    // The switches are set before the first frame, in which the manager is admitted. The records
    // are cleared at the end, so a test does not see the start-up lines and calls.
    EventManager* liveManager(bool debugMode, bool debugMenu) {
        EventManager* m = addManager();
        m->DebugMode = debugMode;
        m->DebugMenu = debugMenu;
        frames(1);
        EXPECT_EQ(EventManager::Instance, m);
        frames(1);
        java->clearRecord();
        sink->clear();
        return m;
    }
    std::vector<std::string> buttons() const {
        std::vector<std::string> out;
        for (const auto* b : gui.frame().all(DrawnWidget::Kind::Button)) out.push_back(b->text);
        return out;
    }
    // Gives null when no button with that caption was drawn in the latest frame, which the tests
    // use to check for absence.
    const DrawnWidget* button(const std::string& caption) const {
        return gui.frame().find(caption, DrawnWidget::Kind::Button);
    }

    // With this screen a button is 1080 / 5 = 216 wide and 1920 / 8 = 240 high. The fixed
    // rectangles in the tests depend on these two sizes.
    engine::test::AttachedGui gui{engine, 1080, 1920};
};

// Counts how often the open and close lists are raised. Tests subscribe a local object of this
// type to class-wide lists, so they must unsubscribe it before it goes out of scope.
struct Raises {
    int opened = 0, closed = 0;
    void Open() { ++opened; }
    void Close() { ++closed; }
};

TEST_F(DebugMenuDraw, EachEventButtonAtItsRectangleFiresItsEvent) {
    EventManager* m = liveManager(true, true);
    const int w = 216, h = 240;
    ASSERT_EQ(m->listGenerateEvents.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const std::string name = m->listGenerateEvents[static_cast<std::size_t>(i)];
        SCOPED_TRACE(name);
        // Lays the events out in rows of four, half a button in from the left. For i = 0 this
        // gives x = 216 - 108 = 108 and y = 720 - 120 = 600. For i = 5 it gives column 1, row 1: x
        // = 432 - 108 = 324 and y = 960 - 120 = 840.
        const Rect rect{static_cast<float>((i % 4 + 1) * w - w / 2), static_cast<float>((i / 4 + 3) * h - h / 2),
                        static_cast<float>(w), static_cast<float>(h)};
        ASSERT_NE(button(name), nullptr);
        EXPECT_EQ(button(name)->rect, rect);
        sink->clear();
        java->clearRecord();
        gui.click(rect);
        const auto lines = analyticsLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], testing::StartsWith("VoAnalytics: Event: " + name + ", parametr: "));
        EXPECT_EQ(pluginCalls().size(), 1u);
    }
    // Literal rectangles back up the formula above, which could otherwise share a mistake with the
    // layout. The two wide buttons are two widths across: 2 * 216 = 432.
    EXPECT_EQ(button("StartScene")->rect, (Rect{108, 600, 216, 240}));
    EXPECT_EQ(button("Exit DebugMenu")->rect, (Rect{540, 120, 432, 240}));
    EXPECT_EQ(button("Generate Event Start")->rect, (Rect{108, 120, 432, 240}));
    EXPECT_EQ(m->widthDebugButton, 216);
    EXPECT_EQ(m->heightDebugButton, 240);
}

TEST_F(DebugMenuDraw, TheStartSceneButtonLogsItsTestParameters) {
    liveManager(true, true);
    gui.click(Rect{108, 600, 216, 240});
    EXPECT_THAT(analyticsLines(), ElementsAre("VoAnalytics: Event: StartScene, parametr: sceneName=TestScene, sceneID=404"));
}

TEST_F(DebugMenuDraw, TheOpeningButtonSitsMovedByWholeButtonsAndOpensTheMenuInTheSamePass) {
    struct Case {
        int horizontal, vertical;
        Rect rect;
    };
    // The offsets count whole buttons from (432, 840). For {1, -1} that is 432 + 216 = 648 and 840
    // - 240 = 600. For {-2, 3} it is 432 - 432 = 0 and 840 + 720 = 1560.
    const Case cases[] = {{0, 0, {432, 840, 216, 240}}, {1, -1, {648, 600, 216, 240}}, {-2, 3, {0, 1560, 216, 240}}};
    EventManager* m = liveManager(true, false);
    Raises raises;
    EventManager::ccDebugMenuCallback.subscribe(&raises, &Raises::Open);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "," << c.vertical);
        // The previous case left the menu open, and the opening button is expected alone, so the
        // menu is closed again first.
        m->DebugMenu = false;
        m->horizontalDebugButton = c.horizontal;
        m->verticalDebugButton = c.vertical;
        frames(1);
        EXPECT_THAT(buttons(), ElementsAre("DebugMenu"));
        EXPECT_EQ(button("DebugMenu")->rect, c.rect);
        raises.opened = 0;
        // The raw pointer is used here so that press and release can be watched frame by frame.
        // The offset of 5 puts the point inside the rectangle and off its edge.
        gui.pointer->click({c.rect.x + 5, c.rect.y + 5});
        frames(1);
        EXPECT_EQ(raises.opened, 0);
        frames(1);  // the release: pressed, and the menu drawn in the same frame
        EXPECT_EQ(raises.opened, 1);
        EXPECT_TRUE(m->DebugMenu);
        EXPECT_NE(button("Exit DebugMenu"), nullptr);
        EXPECT_NE(button("StartScene"), nullptr);
    }
    EventManager::ccDebugMenuCallback.unsubscribe(&raises, &Raises::Open);
}

TEST_F(DebugMenuDraw, WithTheBootstrapsSwitchesTheMenuOpensForTheRestOfThatFrameOnly) {
    EventManager::customCodeEnable = true;
    EventManager::ccDebugMode = true;
    EventManager::ccDebugMenu = false;
    // Both arguments are false, yet the opening button appears, because the class-wide switches
    // are copied over the manager's own options.
    liveManager(false, false);
    Raises raises;
    EventManager::ccDebugMenuCallback.subscribe(&raises, &Raises::Open);
    ASSERT_NE(button("DebugMenu"), nullptr);
    gui.click(button("DebugMenu")->rect);
    EXPECT_EQ(raises.opened, 1);
    EXPECT_NE(button("Exit DebugMenu"), nullptr);  // drawn in the frame of the press
    frames(1);
    EXPECT_THAT(buttons(), ElementsAre("DebugMenu"));  // the next frame's copy closes it
    EventManager::ccDebugMenuCallback.unsubscribe(&raises, &Raises::Open);
    // The switch is class-wide and outlives this manager. Left on, it would let the other switches
    // overwrite the options of a later one.
    EventManager::customCodeEnable = false;
}

TEST_F(DebugMenuDraw, ExitRaisesTheCloseListAndTheRestOfTheMenuIsStillDrawnInThatPass) {
    EventManager* m = liveManager(true, true);
    Raises raises;
    EventManager::ccDebugMenuCloseCallback.subscribe(&raises, &Raises::Close);
    gui.click(Rect{540, 120, 432, 240});
    EXPECT_EQ(raises.closed, 1);
    EXPECT_FALSE(m->DebugMenu);
    // The press clears DebugMenu in the middle of drawing, and the remaining buttons of that pass
    // still come out. They are gone one frame later.
    EXPECT_NE(button("StartScene"), nullptr);
    frames(1);
    EXPECT_THAT(buttons(), ElementsAre("DebugMenu"));
    EventManager::ccDebugMenuCloseCallback.unsubscribe(&raises, &Raises::Close);
}

TEST_F(DebugMenuDraw, TheGeneratorSwitchStartsAndStopsTheRandomEvents) {
    EventManager* m = liveManager(true, true);
    gui.click(Rect{108, 120, 432, 240});
    EXPECT_TRUE(m->isGenerateEvent);
    sink->clear();
    frames(60);  // one second: the first after 0.3 s, then every 0.1 s
    EXPECT_NE(button("Generate Event Stop"), nullptr);
    const auto fired = analyticsLines().size();
    // The exact schedule gives 8 events in a second. One more or less is allowed because the click
    // itself takes frames before the count starts.
    EXPECT_GE(fired, 7u);
    EXPECT_LE(fired, 9u);
    // The same rectangle serves for starting and stopping; just the caption changes.
    gui.click(Rect{108, 120, 432, 240});
    EXPECT_FALSE(m->isGenerateEvent);
    sink->clear();
    frames(60);
    EXPECT_TRUE(analyticsLines().empty());
    EXPECT_NE(button("Generate Event Start"), nullptr);
}

TEST_F(DebugMenuDraw, WithDebugModeAndTheMenuOffNothingIsDrawn) {
    liveManager(false, false);
    frames(1);
    EXPECT_TRUE(gui.frame().widgets.empty());
}

TEST_F(DebugMenuDraw, WithDebugModeOffTheMenuAloneIsDrawnWhenItIsOn) {
    liveManager(false, true);
    frames(1);
    EXPECT_EQ(button("DebugMenu"), nullptr);
    EXPECT_NE(button("Exit DebugMenu"), nullptr);
    // The 16 event buttons plus the exit and generator buttons make 18. The opening button is
    // missing because DebugMode is off.
    EXPECT_EQ(buttons().size(), 18u);
}

}  // namespace
}  // namespace analytics_test
