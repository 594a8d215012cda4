// The log console on the headless engine and GUI: the cc settings, the toggle key and the shake,
// the two views and their buttons pressed by the synthetic pointer, the feed from other threads,
// the icons, and the window dragged by its title bar.
#include "ConsoleWorld.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using diagtest::ConsoleWorld;
using engine::KeyCode;
using engine::gui::DrawnWidget;
using testing::ElementsAre;
using VoLoggingConsole::VoLoggerConsole;

// With customCodeEnable set, ccDebugMode alone decides; without it the component's own debugMode
// does. The second case has the own flag on and still expects no console, and the fourth has
// ccDebugMode on and expects none either, so mixing up the two flags would show in both
// directions.
TEST(LogConsoleSettings, TheBootstrapsSettingsDecideWhetherItIsOnAtAll) {
    struct Case {
        bool customCodeEnable, ccDebugMode, ownDebugMode, enabled;
    };
    const Case cases[] = {
        {true, true, false, true},
        {true, false, true, false},  // the bootstrap's switch wins over the component's own
        {false, false, true, true},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.customCodeEnable << c.ccDebugMode << c.ownDebugMode);
        ConsoleWorld world;
        VoLoggerConsole::customCodeEnable = c.customCodeEnable;
        VoLoggerConsole::ccDebugMode = c.ccDebugMode;
        engine::Object& object = world.engine.createObject("VoLogger");
        auto* console = object.addComponent<VoLoggerConsole>();
        // The static settings are set before the component exists and this flag before its first
        // frame, so no frame of this console runs with the settings of the previous case.
        console->debugMode = c.ownDebugMode;
        world.frames(1);
        engine::log::info("after the start");
        // Something else fills the history: a disabled console empties it every frame.
        VoLogging::VoLogger::Logger().HandleLog("from elsewhere", "", engine::LogType::Log);
        world.frames(2);
        EXPECT_EQ(console->visible, c.enabled);
        EXPECT_EQ(world.windowShown(), c.enabled);
        const auto history = VoLoggerConsole::GetHistory();
        if (c.enabled) {
            EXPECT_THAT(world.rows(), testing::Contains("after the start"));
        } else {
            EXPECT_TRUE(history.logs.empty());
            EXPECT_TRUE(history.collapsedLogs.empty());
        }
        // The history is reached through static calls and not through this world, so the lines of
        // this case have to go before the next one starts.
        VoLoggerConsole::ClearHistory();
    }
}

TEST(LogConsoleToggle, TheBackQuoteKeyHidesAndShowsTheWindow) {
    ConsoleWorld world;
    world.startConsole();
    world.frames(1);
    EXPECT_TRUE(world.windowShown());
    world.tapKey(KeyCode::BackQuote);
    EXPECT_FALSE(world.windowShown());
    world.tapKey(KeyCode::BackQuote);
    EXPECT_TRUE(world.windowShown());
    world.tapKey(KeyCode::Escape);  // another key does nothing
    EXPECT_TRUE(world.windowShown());
}

TEST(LogConsoleToggle, AShakeAboveTheThresholdFlipsTheWindowEveryFrame) {
    struct Case {
        engine::Vec3 acceleration;
        bool flips;
    };
    // The squared length is compared with 5, so neither direction nor sign matters: the last case
    // has 2.3 * 2.3 = 5.29 along negative z and flips like the first.
    const Case cases[] = {
        {{0, 2.3f, 0}, true},     // 5.29 > 5
        {{0, 2.2f, 0}, false},    // 4.84
        {{1.3f, 1.3f, 1.3f}, true},  // 5.07: the squared length of the whole vector counts
        {{0, 0, -2.3f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acceleration.x << "," << c.acceleration.y << "," << c.acceleration.z);
        ConsoleWorld world;
        VoLoggerConsole& console = world.startConsole();
        ASSERT_TRUE(console.visible);
        // The acceleration stays set for both frames, so a strong shake flips the window twice:
        // hidden after the first frame, shown again after the second.
        engine::input().setAcceleration(c.acceleration);
        world.frames(1);
        EXPECT_EQ(console.visible, !c.flips);
        world.frames(1);
        EXPECT_TRUE(console.visible);  // flipped twice, or never
    }
}

TEST(LogConsoleViews, CollapsedShowsEachTextOnceWithItsCountAndClearEmptiesBoth) {
    ConsoleWorld world;
    world.startConsole();
    VoLoggerConsole::ClearHistory();  // only the lines of this test
    engine::log::info("again");
    engine::log::warning("once");
    engine::log::info("again");
    engine::log::info("again");
    world.frames(1);
    // The plain list repeats equal texts in the order they arrived and draws no counts; those
    // belong to the collapsed list.
    EXPECT_THAT(world.rows(), ElementsAre("again", "once", "again", "again"));
    EXPECT_TRUE(world.counts().empty());

    // The frame after a press gives rows() and counts() widgets drawn in the new state. The three
    // "again" lines become one row with a count of 3, at the place where the text first arrived.
    world.press("Collapse");
    world.frames(1);
    EXPECT_TRUE(world.console->isCollapsed);
    EXPECT_THAT(world.rows(), ElementsAre("again", "once"));
    EXPECT_THAT(world.counts(), ElementsAre("3", "1"));
    // The check box shows the collapsed state.
    const DrawnWidget* checkbox = nullptr;
    // Takes the last box that has an image and is wider than 60, so another wide image box drawn
    // after the check box would be picked in its place.
    for (const auto* w : world.frame().all(DrawnWidget::Kind::Box))
        if (w->hasImage && w->rect.w > 60) checkbox = w;
    ASSERT_NE(checkbox, nullptr);
    EXPECT_TRUE(checkbox->imageHasPixels);

    world.press("Clear");
    world.frames(1);
    EXPECT_TRUE(world.rows().empty());
    // Clear was pressed in the collapsed view. Going back to the plain one shows that the other
    // list was emptied as well, not just the one on screen.
    world.press("Collapse");
    world.frames(1);
    EXPECT_FALSE(world.console->isCollapsed);
    EXPECT_TRUE(world.rows().empty());
    EXPECT_TRUE(VoLoggerConsole::GetHistory().collapsedLogs.empty());
}

// In this view each row holds the trace in place of the message. A line without a trace still gets
// a row with an empty text, so the rows stay matched to the records; the second press brings the
// messages back.
TEST(LogConsoleViews, StackTraceShowsTracesAndAnEmptyLabelForALineWithout) {
    ConsoleWorld world;
    world.startConsole();
    VoLoggerConsole::ClearHistory();
    engine::log::info("plain line");
    engine::log::write(engine::LogType::Exception, "std::runtime_error: boom", "  at one\n  at two\n");
    world.frames(1);
    world.press("StackTrace");
    world.frames(1);
    EXPECT_THAT(world.rows(), ElementsAre("", "  at one\n  at two\n"));
    world.press("StackTrace");
    world.frames(1);
    EXPECT_THAT(world.rows(), ElementsAre("plain line", "std::runtime_error: boom"));
}

TEST(LogConsoleViews, TheButtonsCarryTheirTooltips) {
    ConsoleWorld world;
    world.startConsole();
    world.frames(1);
    EXPECT_EQ(world.frame().find("Clear")->tooltip, "Clear the contents of the console.");
    EXPECT_EQ(world.frame().find("StackTrace")->tooltip, "Show log stack traces.");
    EXPECT_EQ(world.frame().find("Collapse")->tooltip, "Hide repeated messages.");
}

TEST(LogConsoleFeed, EveryLineOnceWhicheverThreadWroteIt) {
    ConsoleWorld world;
    world.startConsole();
    VoLoggerConsole::ClearHistory();
    engine::log::info("main before");
    // join() ends the worker before the next line is logged, which fixes the order in which the
    // rows are compared.
    std::thread([] { engine::log::info("from a worker"); }).join();
    engine::log::info("main after");
    world.frames(2);  // the main loop delivers the worker's line to the main-thread slot too
    EXPECT_THAT(world.rows(), ElementsAre("main before", "from a worker", "main after"));
    // If the second delivery of the worker's line were recorded too, its text would be in the
    // history twice and both records would carry a count of 2.
    for (const auto& log : VoLoggerConsole::GetHistory().logs) EXPECT_EQ(log.logCount, 1) << log.message;
}

TEST(LogConsoleLayout, SizesFollowTheScreen) {
    ConsoleWorld world(1080, 1920);
    VoLoggerConsole& console = world.startConsole();
    // A margin of 20 on each side leaves 1080 - 40 = 1040 by 1920 - 40 = 1880 for the window, and
    // the title strip is a twentieth of the screen's width high: 1080 / 20 = 54.
    EXPECT_EQ(console.windowRect, (engine::Rect{20, 20, 1040, 1880}));
    EXPECT_EQ(console.titleBarRect, (engine::Rect{0, 0, 10000, 54}));
    engine::log::error("a failure");
    world.frames(1);
    const DrawnWidget* line = world.frame().find("a failure", DrawnWidget::Kind::Label);
    ASSERT_NE(line, nullptr);
    // Integer division: the expected size is 43, not 43.2.
    EXPECT_EQ(line->fontSize, 1080 / 25);
    // The icon before it is at most w/20 square and shows the error image.
    const DrawnWidget* icon = nullptr;
    // The last image box met before the label is the icon of its row. Comparing addresses works
    // only because frame() hands out the same stored widgets here as for the find() above.
    for (const DrawnWidget& w : world.frame().widgets) {
        if (&w == line) break;
        if (w.kind == DrawnWidget::Kind::Box && w.hasImage) icon = &w;
    }
    ASSERT_NE(icon, nullptr);
    // The limit comes from the width of the window, not of the screen: 1040 / 20 = 52.
    EXPECT_LE(icon->rect.w, 1040.0f / 20);
    EXPECT_LE(icon->rect.h, 1040.0f / 20);
    EXPECT_TRUE(icon->imageHasPixels);
}

TEST(LogConsoleWindow, DraggedByItsTitleBar) {
    ConsoleWorld world;
    VoLoggerConsole& console = world.startConsole();
    world.frames(1);
    // The pointer moves by 100 and 50, so the window's corner goes from (20, 20) to (120, 70)
    // while its size stays 1240 by 680. The frame after the drag draws the window at its new
    // place, which the last check reads.
    world.drag({300, 40}, {400, 90});  // inside the title strip (the top 64 pixels)
    world.frames(1);
    EXPECT_EQ(console.windowRect, (engine::Rect{120, 70, 1240, 680}));
    EXPECT_EQ(world.frame().find(VoLoggerConsole::windowTitle)->rect, console.windowRect);
}

TEST(LogConsoleInstance, ASecondConsoleRemovesItsObject) {
    ConsoleWorld world;
    VoLoggerConsole& first = world.startConsole();
    world.engine.createObject("VoLogger").addComponent<VoLoggerConsole>();
    // The first console keeps Instance and the newcomer goes together with its object. The frames
    // let that removal happen before the objects are counted.
    world.frames(2);
    EXPECT_EQ(VoLoggerConsole::Instance, &first);
    int consoles = 0;
    for (engine::Object* o : world.engine.allObjects())
        if (o->getComponent<VoLoggerConsole>()) ++consoles;
    EXPECT_EQ(consoles, 1);
    EXPECT_EQ(world.frame().all(DrawnWidget::Kind::Window).size(), 1u);
}

// An icon can fail in two ways here: error.png exists but holds no image, and warningAsset names a
// path without a file although warning.png itself was copied. The info icon stays good for
// comparison.
TEST(LogConsoleIcons, AMissingOrBrokenImageIsOneWarningAndAPlainBox) {
    engine::test::TempFolder content("console-icons");
    std::filesystem::create_directories(content / "Resources/Image");
    for (const char* name : {"info", "warning", "checkbox_true", "checkbox_false"})
        std::filesystem::copy_file(std::filesystem::path(GAME_CONTENT_DIR) / "Resources/Image" / (std::string(name) + ".png"),
                                   content / ("Resources/Image/" + std::string(name) + ".png"));
    std::ofstream(content / "Resources/Image/error.png") << "this is not a PNG";
    ConsoleWorld world(1280, 720, content.path().string());
    engine::Object& object = world.engine.createObject("VoLogger");
    auto* console = object.addComponent<VoLoggerConsole>();
    // Set before the first frame, so that the missing path is the one the console tries to load.
    console->warningAsset = "Image/nowhere";
    world.frames(1);
    engine::log::error("an error line");
    engine::log::warning("a warning line");
    engine::log::info("an info line");
    // Several frames draw the broken icons again; the exact list of warnings below shows that the
    // report is not repeated with them.
    world.frames(3);

    std::vector<std::string> warnings;
    // The prefix keeps out the test's own "a warning line", which has the same type. The order
    // matters as well: the error icon is expected to be reported before the warning icon.
    for (const auto& e : world.log->entries())
        if (e.type == engine::LogType::Warning && e.message.starts_with("VoLoggerConsole: ")) warnings.push_back(e.message);
    EXPECT_THAT(warnings, ElementsAre(testing::StartsWith("VoLoggerConsole: image Image/error cannot be decoded"),
                                      "VoLoggerConsole: image Image/nowhere not found; a plain box stands in for it"));
    // Each line still has its box; the broken ones show no image.
    std::map<std::string, bool> iconHasPixels;
    const DrawnWidget* lastBox = nullptr;
    // Pairs each label with the last image box drawn before it, the icon of its row. Labels that
    // come before the first such box are left out.
    for (const DrawnWidget& w : world.frame().widgets) {
        if (w.kind == DrawnWidget::Kind::Box && w.hasImage) lastBox = &w;
        if (w.kind == DrawnWidget::Kind::Label && lastBox) iconHasPixels[w.text] = lastBox->imageHasPixels;
    }
    EXPECT_EQ(iconHasPixels["an error line"], false);
    EXPECT_EQ(iconHasPixels["a warning line"], false);
    EXPECT_EQ(iconHasPixels["an info line"], true);
    EXPECT_EQ(VoLoggerConsole::errorIcon.width(), 200);  // as created
    EXPECT_EQ(VoLoggerConsole::infoIcon.width(), 64);    // the file's size
}

}  // namespace
