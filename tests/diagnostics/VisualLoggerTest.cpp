// The visual logger on the headless engine and GUI: its lines and clock as drawn, the fade after
// quiet seconds, and the engine's log lines it shows without feeding them back.
#include "diagnostics/NVisualLogger.h"
#include "diagnostics/VoLoggerConsole.h"
#include "support/GuiWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using engine::gui::DrawnWidget;

// Couples a headless GUI world with a memory sink: the sink tells what went to the engine's log,
// the drawn frame and shownText() what the logger shows. A test calls create() itself, so the time
// before a logger exists can be tested too.
class VisualLogger : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setTerminal(false);
        engine::log::addSink(log);
        // Lines still waiting for the main-thread callback are handed over at the start of each
        // frame.
        world.engine.addFrameStartHook([] { engine::log::deliverPending(); });
    }
    void TearDown() override {
        // The world and the logger in it are destroyed only after TearDown, so the callback is
        // taken away while its target still exists.
        engine::log::setMainThreadCallback({});
        engine::log::removeSink(log);
        engine::log::setTerminal(true);
    }

    // Runs one frame so that the logger has started and written "Logger inited." before the test
    // goes on; tests that compare whole texts count on that line.
    NVisualLogger& create() {
        logger = world.engine.createObject("Logger").addComponent<NVisualLogger>();
        world.frames(1);
        return *logger;
    }
    // Runs frames until `seconds` of game time have passed.
    void seconds(double s) {
        // The tolerance below keeps rounding in the summed frame times from adding a frame. Game
        // time stands still at a timeScale of 0, so a positive wait would never end there.
        const double until = engine::time().time + s;
        while (engine::time().time + 1e-9 < until) world.frames(1);
    }
    int engineLines(const std::string& text) const {
        int n = 0;
        for (const auto& m : log->messages()) n += m == text;
        return n;
    }
    std::string shown() const {
        // The label is recognised by its rectangle, 5 pixels in, 1280 wide and 720 / 2 = 360 high.
        // The marker text tells a label that was not drawn from one drawn empty.
        const DrawnWidget* lines = nullptr;
        for (const auto* w : world.frame().all(DrawnWidget::Kind::Label))
            if (w->rect == (engine::Rect{5, 5, 1280, 360})) lines = w;
        return lines ? lines->text : "<nothing drawn>";
    }

    engine::test::GuiWorld world;
    std::shared_ptr<engine::MemoryLogSink> log = std::make_shared<engine::MemoryLogSink>();
    NVisualLogger* logger = nullptr;
};

// Without an instance the static call drops the text, so it does not reach the engine's log
// either.
TEST_F(VisualLogger, LogBeforeAnyLoggerDoesNothingAtAll) {
    NVisualLogger::Log("too early");
    EXPECT_EQ(engineLines("too early"), 0);
}

TEST_F(VisualLogger, ShowsItsLinesInRedOverTheTopHalfAndTheClockTopRight) {
    create();
    NVisualLogger::Log("first");
    world.frames(1);
    EXPECT_EQ(shown(), "Logger inited.\nfirst\n");
    EXPECT_EQ(engineLines("first"), 1);
    EXPECT_EQ(engineLines("Logger inited."), 1);
    const auto labels = world.frame().all(DrawnWidget::Kind::Label);
    ASSERT_EQ(labels.size(), 2u);
    for (const DrawnWidget* label : labels) {
        EXPECT_EQ(label->fontSize, 22);
        EXPECT_EQ(label->color, (engine::Color{1, 0, 0, 1}));
    }
    // The clock is the second label, at x = 1280 - 250 = 1030. Its text can be computed again here
    // only as long as the real time has not moved since the frame was drawn.
    EXPECT_EQ(labels[1]->rect, (engine::Rect{1280 - 250, 5, 240, 50}));
    EXPECT_EQ(labels[1]->text, NVisualLogger::FormatClock(engine::time().realtimeSinceStartup, 1));
}

TEST_F(VisualLogger, WithVisualDebugOffLinesGoToTheLogOnlyAndNothingIsDrawn) {
    NVisualLogger& l = create();
    l.VisualDebug = false;
    NVisualLogger::Log("hidden");
    world.frames(1);
    EXPECT_EQ(engineLines("hidden"), 1);
    // The clock disappears along with the lines, and the hidden text is not kept for later either.
    EXPECT_TRUE(world.frame().widgets.empty());
    EXPECT_EQ(l.shownText().find("hidden"), std::string::npos);
}

// What counts is the quiet since the last line, not the age of each. With a at 0 s, b at 0.5 and c
// at 1.0, all three are still there at 3.9 s; at 4.1 s, 3.1 after c, only a goes. The next one
// takes about three seconds more: b is there at 6.9 s and gone at 7.1.
TEST_F(VisualLogger, EachLineFadesAfterQuietSecondsOneAtATime) {
    NVisualLogger& l = create();
    seconds(3.1);  // "Logger inited." goes
    ASSERT_EQ(l.shownText(), "");
    NVisualLogger::Log("a");
    seconds(0.5);
    NVisualLogger::Log("b");
    seconds(0.5);
    NVisualLogger::Log("c");
    seconds(2.9);
    EXPECT_EQ(l.shownText(), "a\nb\nc\n");
    seconds(0.2);
    EXPECT_EQ(l.shownText(), "b\nc\n");
    seconds(2.8);
    EXPECT_EQ(l.shownText(), "b\nc\n");
    seconds(0.2);
    EXPECT_EQ(l.shownText(), "c\n");
    engine::time().timeScale = 0;  // a paused game stops the fade
    seconds(0);
    // Frames are counted here because seconds() waits for game time, which does not move.
    for (int i = 0; i < 600; ++i) world.frames(1);
    EXPECT_EQ(l.shownText(), "c\n");
    engine::time().timeScale = 1;
    seconds(3.1);
    EXPECT_EQ(l.shownText(), "");
}

TEST_F(VisualLogger, TheClockLineHasTwoDecimalsAndTheTimeScale) {
    struct Case {
        double seconds;
        float timeScale;
        const char* line;
    };
    // Whole seconds are padded to two digits but not cut, so 125.5 gives 125.50. 0.004 rounds to
    // 00.00, and the time scale is written without trailing zeros.
    const Case cases[] = {{7.25, 1, "07.25 (TS: 1)"}, {7.25, 0, "07.25 (TS: 0)"}, {125.5, 1, "125.50 (TS: 1)"},
                          {0.004, 0.5f, "00.00 (TS: 0.5)"}};
    for (const Case& c : cases) EXPECT_EQ(NVisualLogger::FormatClock(c.seconds, c.timeScale), c.line);

    create();
    engine::time().timeScale = 0;
    world.frames(1);
    EXPECT_THAT(world.frame().all(DrawnWidget::Kind::Label)[1]->text, testing::EndsWith(" (TS: 0)"));
}

TEST_F(VisualLogger, EngineLinesAreShownOnceAndNotWrittenBack) {
    NVisualLogger& l = create();
    engine::log::warning("from the engine");
    engine::log::write(engine::LogType::Exception, "std::runtime_error: boom", "  at f\n");
    world.frames(1);
    // The trace follows its message on a new line and brings its own line break, so the break that
    // ends the entry leaves an empty line.
    EXPECT_EQ(l.shownText(), "Logger inited.\nfrom the engine\nstd::runtime_error: boom\n  at f\n\n");
    EXPECT_EQ(engineLines("from the engine"), 1);
    EXPECT_EQ(engineLines("std::runtime_error: boom"), 1);
    EXPECT_EQ(engineLines("Logger inited."), 1);
}

TEST_F(VisualLogger, ALineLoggedWhileDrawingDoesNotRecurse) {
    NVisualLogger& l = create();
    // Counted rather than assumed, so the checks hold however often a frame draws.
    int drawings = 0;
    world.draw([&](engine::gui::Gui&) {
        ++drawings;
        // The number makes the text of each drawing different, so a line written twice by one
        // drawing would show up as a count of 2.
        NVisualLogger::Log("drawn " + std::to_string(drawings));
        engine::log::info("engine while drawing");
    });
    world.frames(2);
    EXPECT_EQ(engineLines("drawn 1"), 1);
    EXPECT_EQ(engineLines("engine while drawing"), drawings);
    std::size_t engineShown = 0;
    // Stepping one past each hit keeps find() from returning the same place for ever.
    for (std::size_t at = 0; (at = l.shownText().find("engine while drawing", at)) != std::string::npos; ++at)
        ++engineShown;
    EXPECT_EQ(engineShown, static_cast<std::size_t>(drawings));
}

TEST_F(VisualLogger, ASecondLoggerRemovesItsObject) {
    NVisualLogger& first = create();
    world.engine.createObject("Other").addComponent<NVisualLogger>();
    world.frames(1);
    EXPECT_EQ(NVisualLogger::Instance(), &first);
    EXPECT_EQ(world.engine.find("Other"), nullptr);
    // A single line in the log means that the second logger went without announcing itself.
    EXPECT_EQ(engineLines("Logger inited."), 1);
}

// The main-thread callback is a single slot. The console started last holds it, so the new line no
// longer reaches the visual logger, while the console records it once.
TEST_F(VisualLogger, AConsoleStartedLaterTakesTheMainThreadSlotButKeepsItsOwnHistory) {
    NVisualLogger& l = create();
    auto* console = world.engine.createObject("VoLogger").addComponent<VoLoggingConsole::VoLoggerConsole>();
    console->debugMode = true;
    world.frames(1);
    engine::log::info("after the console");
    world.frames(1);
    EXPECT_EQ(l.shownText().find("after the console"), std::string::npos);
    const auto history = VoLoggingConsole::VoLoggerConsole::GetHistory();
    ASSERT_FALSE(history.logs.empty());
    EXPECT_EQ(history.logs.back().message, "after the console");
    EXPECT_EQ(history.logs.back().logCount, 1);
}

}  // namespace
