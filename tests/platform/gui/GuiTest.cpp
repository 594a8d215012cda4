// The immediate-mode GUI on the headless backend: presses by the synthetic pointer, windows
// dragged by their strip, the layout's size limits, images, and calls outside a frame.
#include "support/GuiWorld.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

using engine::Rect;
using engine::gui::Content;
using engine::gui::DrawnWidget;
using engine::gui::Gui;
using engine::gui::Image;
using engine::gui::Layout;
using engine::test::GuiWorld;

// Binary mode keeps the image bytes unchanged. A file that cannot be opened gives an empty string,
// which the image test then reports as a failed load.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(GuiButton, APressCountsOnlyInsideItsRectangleAndOnlyOnce) {
    struct Case {
        float x, y;
        int presses;
    };
    // The rectangle spans x from 108 to 324 and y from 600 to 840. Left and top edges belong to
    // it, right and bottom do not: (108,600) and (323,839) press, while x = 324 and y = 840 miss.
    const Case cases[] = {{110, 610, 1}, {108, 600, 1}, {323, 839, 1}, {107, 600, 0}, {324, 700, 0}, {200, 840, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        GuiWorld world(1080, 1920);
        int presses = 0;
        // The count adds up over all frames drawn, so a result of 1 after the extra frames shows
        // that the press was reported in a single frame.
        world.draw([&](Gui& gui) { presses += gui.button(Rect{108, 600, 216, 240}, "StartScene"); });
        world.click(c.x, c.y);
        world.frames(3);
        EXPECT_EQ(presses, c.presses);
        const DrawnWidget* drawn = world.frame().find("StartScene", DrawnWidget::Kind::Button);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->rect, (Rect{108, 600, 216, 240}));
    }
}

TEST(GuiButton, AButtonThatMovedAwayBeforeTheReleaseIsNotPressed) {
    GuiWorld world;
    float x = 10;
    int presses = 0;
    world.draw([&](Gui& gui) { presses += gui.button(Rect{x, 10, 100, 40}, "Move"); });
    world.pointer->moveTo({50, 30});
    world.pointer->press();
    // A frame has to pass between press and release so that the press lands on the button at its
    // old place. The variable x is captured by reference, so the next frame draws the button from
    // 400 to 500 while the pointer stays at 50.
    world.frames(1);
    x = 400;  // the button is somewhere else when the finger lifts
    world.pointer->release();
    world.frames(2);
    EXPECT_EQ(presses, 0);
}

// In a game run the pointer follows the input's touches, as a window's mouse is the GUI's
// pointer: a tap at a button presses it, once, when the finger lifts over it.
TEST(GuiButton, APointerThatFollowsTouchesPressesWhereATapBeganAndEnded) {
    GuiWorld world(1280, 720);
    engine::setInput(nullptr);
    std::function<void(engine::Input&)> feed;  // the frame's input, fed as a platform feeds it
    world.engine.addFrameStartHook([&] {
        engine::input().beginFrame();
        if (feed) std::exchange(feed, nullptr)(engine::input());
    });
    world.pointer->followTouches();
    int presses = 0;
    world.draw([&](Gui& gui) { presses += gui.button(Rect{640, 460, 100, 100}, "SocialSDK FB"); });
    struct Case {
        const char* what;
        engine::Vec2 down, up;  // touch pixels from the bottom left
        int presses;
    };
    for (const Case& c : {Case{"a tap on it", {690, 210}, {690, 210}, 1}, Case{"a tap beside it", {600, 210}, {600, 210}, 0},
                          Case{"slid off before lifting", {690, 210}, {900, 500}, 0}}) {
        SCOPED_TRACE(c.what);
        presses = 0;
        feed = [&](engine::Input& in) { in.touchBegin(7, c.down); };
        world.frames(1);
        feed = [&](engine::Input& in) {
            in.touchMove(7, c.up);
            in.touchEnd(7);
        };
        world.frames(3);
        EXPECT_EQ(presses, c.presses);
    }
    engine::setInput(nullptr);
}

// A touch that begins on a button or a window of the last frame is the overlay's; one on a label
// or beside them is not, and neither is one that began before.
TEST(GuiFrame, TouchesBeginningOnButtonsAndWindowsAreTheOverlays) {
    GuiWorld world(1280, 720);
    engine::setInput(nullptr);
    world.draw([&](Gui& gui) {
        gui.label(Rect{0, 0, 1280, 720}, "VoEvents");  // the ad panel's label over the whole screen
        gui.button(Rect{640, 460, 100, 100}, "SocialSDK FB");
        gui.window(5, Rect{20, 20, 200, 100}, [](int) {}, "Console");
    });
    engine::Input& in = engine::input();
    in.beginFrame();
    in.touchBegin(1, {690, 210});   // on the button (top-left 690, 510)
    in.touchBegin(2, {100, 650});   // in the window (top-left 100, 70)
    in.touchBegin(3, {300, 300});   // on the label only
    in.touchBegin(4, {745, 210});   // just right of the button
    engine::gui::takeOverlayTouches(in);
    EXPECT_TRUE(in.touchTaken(1));
    EXPECT_TRUE(in.touchTaken(2));
    EXPECT_FALSE(in.touchTaken(3));
    EXPECT_FALSE(in.touchTaken(4));
    in.beginFrame();
    in.touchMove(3, {690, 210});  // moved onto the button: it began elsewhere
    engine::gui::takeOverlayTouches(in);
    EXPECT_FALSE(in.touchTaken(3));
    engine::setInput(nullptr);
}

TEST(GuiFrame, ButtonsAreFoundByTheirCaptionWithTheirCentreFromTheBottomLeft) {
    GuiWorld world(1280, 720);
    world.draw([&](Gui& gui) {
        gui.button(Rect{640, 460, 100, 100}, "SocialSDK FB");
        gui.button(Rect{0, 0, 50, 50}, "Twice");
        gui.button(Rect{60, 0, 50, 50}, "Twice");
        gui.label(Rect{0, 100, 50, 50}, "A label");
    });
    const engine::WidgetPlace fb = engine::gui::locateButton("SocialSDK FB");
    EXPECT_EQ(fb.problem, "");
    EXPECT_EQ(fb.centre, (engine::Vec2{690, 210}));
    EXPECT_EQ(engine::gui::locateButton("Twice").problem, "several overlay buttons \"Twice\"");
    EXPECT_EQ(engine::gui::locateButton("A label").problem, "no overlay button \"A label\"");
}

TEST(GuiFrame, OutsideAFrameNothingIsDrawnAndNothingIsPressed) {
    Gui gui;
    EXPECT_FALSE(gui.button(Rect{0, 0, 100, 100}, "OK"));
    gui.label(Rect{0, 0, 100, 100}, "text");
    const Rect r{5, 6, 7, 8};
    // The window hands back the rectangle it was given and does not run its content, so callers
    // that store the result keep their position.
    EXPECT_EQ(gui.window(1, r, [](int) { FAIL() << "content drawn outside a frame"; }, "W"), r);
    EXPECT_TRUE(gui.lastFrame().widgets.empty());
}

// Frames in which nobody draws skip the GUI library's frame: they show nothing (not the last
// drawn frame again), and the pointer's steps still go by, so widgets that come back work at once.
TEST(GuiFrame, FramesThatDrawNothingShowNothingAndWidgetsThatReturnArePressed) {
    GuiWorld world;
    bool shown = true;
    int presses = 0;
    world.draw([&](Gui& gui) {
        if (shown) presses += gui.button(Rect{10, 10, 100, 40}, "Back");
    });
    ASSERT_NE(world.frame().find("Back"), nullptr);
    shown = false;
    world.frames(1);
    EXPECT_TRUE(world.frame().widgets.empty());
    world.pointer->moveTo({500, 500});
    world.pointer->press();
    world.pointer->release();
    world.frames(4);  // a press and a release far from where the button will be, while hidden
    EXPECT_TRUE(world.frame().widgets.empty());
    shown = true;
    world.frames(1);
    EXPECT_EQ(presses, 0);
    world.click(50, 30);
    world.frames(1);
    EXPECT_EQ(presses, 1);
    ASSERT_NE(world.frame().find("Back", DrawnWidget::Kind::Button), nullptr);
}

TEST(GuiWindow, DraggedByItsStripOnly) {
    struct Case {
        engine::Vec2 from, to;
        Rect expected;
    };
    const Case cases[] = {
        {{100, 30}, {160, 70}, {80, 60, 400, 300}},   // in the strip: moves with the pointer
        {{100, 200}, {160, 240}, {20, 20, 400, 300}},  // below the strip: stays
    };
    for (const Case& c : cases) {
        GuiWorld world;
        Rect rect{20, 20, 400, 300};
        world.draw([&](Gui& gui) {
            // The caller holds the position: the returned rectangle is passed in again on the next
            // frame, and a drag lasts only because of this assignment.
            rect = gui.window(7, rect, [&](int id) {
                EXPECT_EQ(id, 7);
                gui.label(Content("inside"));
                // The strip is given in window coordinates, so with the window at y = 20 it covers
                // y from 20 to 60 on screen. The first drag starts at y = 30 and moves the window
                // by (60, 40), from (20, 20) to (80, 60); the second starts at 200 and misses it.
                // The width exceeds the window's, which makes the strip reach across all of it.
                gui.dragWindow(Rect{0, 0, 10000, 40});
            }, "Title");
        });
        world.drag(c.from, c.to);
        world.frames(1);
        EXPECT_EQ(rect, c.expected);
        const DrawnWidget* window = world.frame().find("Title", DrawnWidget::Kind::Window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->rect, c.expected);
        EXPECT_EQ(world.frame().find("inside")->windowId, 7);
    }
}

TEST(GuiLayout, RowsKeepTheLimitsOfWidgetsThatDoNotExpand) {
    GuiWorld world(1000, 700);
    world.draw([&](Gui& gui) {
        gui.window(1, Rect{0, 0, 1000, 700}, [&](int) {
            gui.beginHorizontal();
            gui.box(Content("icon"), Layout{.expandWidth = false, .minWidth = 0, .maxWidth = 50, .minHeight = 0, .maxHeight = 50});
            gui.label(Content("message"));
            // A maximum of 0 means no upper limit, not a size of zero, or it would contradict the
            // minimum of 60.
            gui.box(Content("3"), Layout{.expandWidth = false, .minWidth = 60, .maxWidth = 0, .minHeight = 60, .maxHeight = 0});
            gui.endHorizontal();
            gui.button(Content("Collapse", "Hide repeated messages."), Layout{.expandWidth = false});
        }, "W");
    });
    world.frames(1);
    const auto& f = world.frame();
    const DrawnWidget* icon = f.find("icon");
    const DrawnWidget* message = f.find("message");
    const DrawnWidget* count = f.find("3");
    const DrawnWidget* collapse = f.find("Collapse");
    ASSERT_TRUE(icon && message && count && collapse);
    EXPECT_LE(icon->rect.w, 50);
    EXPECT_LE(icon->rect.h, 50);
    EXPECT_GE(count->rect.w, 60);
    EXPECT_GE(count->rect.h, 60);
    // Side by side, the label taking what the two boxes leave, the count inside the window.
    EXPECT_FLOAT_EQ(icon->rect.y, message->rect.y);
    // The one pixel of slack here and below allows for rounding at the borders between neighbours.
    EXPECT_GT(message->rect.x, icon->rect.x + icon->rect.w - 1);
    EXPECT_GT(count->rect.x, message->rect.x + message->rect.w - 1);
    EXPECT_LE(count->rect.x + count->rect.w, 1000);
    // The boxes need about 50 and 60 of the 1000, so a label that expands gets well over 700 even
    // after spacing and padding.
    EXPECT_GT(message->rect.w, 700);
    // The button sits below the row, as wide as its caption.
    EXPECT_GE(collapse->rect.y, count->rect.y + count->rect.h);
    EXPECT_LT(collapse->rect.w, 200);
    EXPECT_EQ(collapse->tooltip, "Hide repeated messages.");
}

TEST(GuiStyle, FontSizesAndTheContentColourApplyToLaterWidgets) {
    GuiWorld world;
    world.draw([&](Gui& gui) {
        gui.label(Rect{0, 0, 100, 30}, "default");
        // The skin is shared by later widgets and lasts beyond the frame, which is why it is set
        // back to 0 at the end. Otherwise "default" would be drawn at 51 from the second frame on.
        gui.skin().label.fontSize = 51;
        gui.setContentColor({1, 0, 0, 1});
        gui.label(Rect{0, 40, 100, 30}, "big");
        gui.setContentColor({1, 1, 1, 1});
        engine::gui::Style own;
        own.fontSize = 22;
        own.textColor = engine::Color{0, 1, 0, 1};
        gui.label(Rect{0, 80, 100, 30}, "styled", own);
        gui.skin().label.fontSize = 0;
    });
    const auto& f = world.frame();
    EXPECT_EQ(f.find("default")->fontSize, 16);
    EXPECT_EQ(f.find("big")->fontSize, 51);
    // The content colour multiplies the text colour: the default 0.92 times red (1, 0, 0) leaves
    // only 0.92 in the red channel.
    EXPECT_EQ(f.find("big")->color, (engine::Color{0.92f, 0, 0, 1}));
    // A style passed with the call takes precedence over the skin's 51.
    EXPECT_EQ(f.find("styled")->fontSize, 22);
    EXPECT_EQ(f.find("styled")->color, (engine::Color{0, 1, 0, 1}));
}

TEST(GuiScrollView, KeepsThePositionItIsGivenAndReportsItsRectangle) {
    GuiWorld world;
    engine::Vec2 scroll{0, 120};
    world.draw([&](Gui& gui) {
        gui.window(3, Rect{0, 0, 600, 400}, [&](int) {
            // As with windows, the caller stores the position and passes it in each frame. The 40
            // lines make the content taller than the view, so that 120 is a reachable offset and
            // is not clamped.
            scroll = gui.beginScrollView(scroll);
            for (int i = 0; i < 40; ++i) gui.label(Content("line " + std::to_string(i)));
            gui.endScrollView();
            gui.button(Content("Clear"), Layout{.expandWidth = false});
        }, "W");
    });
    world.frames(2);
    EXPECT_FLOAT_EQ(scroll.y, 120);
    const auto views = world.frame().all(DrawnWidget::Kind::ScrollView);
    ASSERT_EQ(views.size(), 1u);
    // The row after the view still fits in the window once the view knows it.
    const DrawnWidget* clear = world.frame().find("Clear");
    EXPECT_LE(clear->rect.y + clear->rect.h, 400);
    EXPECT_LE(views[0]->rect.y + views[0]->rect.h, clear->rect.y);
}

// A GUI that is never drawn reads its font file only when a frame first shows something (an
// unreadable file is then warned about, and the library's own font measures the text); one that
// is drawn reads it at once, for its backend's texture.
TEST(GuiFonts, AHeadlessGuiReadsItsFontWithTheFirstWidget) {
    struct Case {
        bool rasterise;
        bool warnedWhenMade;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.rasterise ? "drawn" : "headless");
        engine::setDevice(nullptr);
        engine::device().setScreenSize(1280, 720);
        auto sink = std::make_shared<engine::MemoryLogSink>();
        engine::log::addSink(sink);
        const auto warnings = [&] {
            int n = 0;
            for (const std::string& m : sink->messages()) n += m.find("GUI: cannot read the font /no/such/font.ttf") != std::string::npos;
            return n;
        };
        Gui gui(engine::gui::GuiOptions{.fontFile = "/no/such/font.ttf", .rasterise = c.rasterise});
        EXPECT_EQ(warnings(), c.warnedWhenMade ? 1 : 0);
        gui.makeCurrent();
        gui.beginFrame();
        gui.endFrame();  // shows nothing
        EXPECT_EQ(warnings(), c.warnedWhenMade ? 1 : 0);
        gui.beginFrame();
        gui.label(Content("Log console"), Layout{.expandWidth = false});
        gui.endFrame();
        EXPECT_EQ(warnings(), 1);
        const DrawnWidget* label = gui.lastFrame().find("Log console", DrawnWidget::Kind::Label);
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->rect.w, 40);  // measured, in the library's font
        engine::log::removeSink(sink);
    }
}

TEST(GuiImage, DecodesPngAndKeepsItsSizeWhenTheBytesAreNotAnImage) {
    Image image;
    EXPECT_EQ(image.width(), 200);
    EXPECT_FALSE(image.loadImage("not an image at all"));
    EXPECT_FALSE(image.hasPixels());
    // A failed load leaves the size at its initial 200, so a layout based on it does not collapse;
    // the reason is available from error().
    EXPECT_EQ(image.width(), 200);
    EXPECT_FALSE(image.error().empty());
    EXPECT_FALSE(image.loadImage(""));
    ASSERT_TRUE(image.loadImage(readFile(std::filesystem::path(GAME_CONTENT_DIR) / "Resources/Image/info.png")));
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 64);
    ASSERT_TRUE(image.hasPixels());
    // Four bytes for each pixel: 64 * 64 * 4 = 16384.
    EXPECT_EQ(image.pixels()->size(), 64u * 64u * 4u);
}

}  // namespace
