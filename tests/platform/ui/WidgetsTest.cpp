// The widget toolkit headless: layout in the root's units, hit testing, buttons, sliders and check
// boxes driven by real touches, finding widgets by name, script taps and drags through the hit
// test, and scene files with bad bindings or references.
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {

// Records the operations that bindings call.
struct Probe : Component {
    // Calls are kept in order and repeats are kept too, so a test that compares the whole list
    // also proves that nothing fired twice or in the wrong order. A test with a second phase
    // clears the list in between.
    std::vector<std::string> calls;
    void Clicked() { calls.push_back("Clicked"); }
    void Pressed() { calls.push_back("Pressed"); }
    void Released() { calls.push_back("Released"); }
    void Changed() { calls.push_back("Changed"); }
};

// Fixture for the widget tests. `load` writes a scene into the temporary folder and runs one
// frame; `frameWith` then stores input in `feed`, which the hook installed by `SetUp` delivers at
// the start of the next frame. The bindings in the scene report to the `Probe` object, whose list
// the tests read. The device, input and resources are reached through free functions and outlive
// one test, so they are set afresh around each.
class Ui : public ::testing::Test {
protected:
    // The component types and `Probe`'s operations must be registered before a scene is loaded,
    // because scene files refer to both by name. Each operation name here has to match the text
    // used in the bindings.
    void SetUp() override {
        registerUiComponents(registry());
        registry().add<Probe>("Probe").operation("Clicked", &Probe::Clicked).operation("Pressed", &Probe::Pressed)
            .operation("Released", &Probe::Released).operation("Changed", &Probe::Changed);
        // A screen size set by an earlier test would otherwise carry over and shift every expected
        // rectangle given in pixels.
        setDevice(nullptr);  // 1280 x 720
        setInput(nullptr);
        // An `ofstream` creates files but not folders, and fails without throwing, so the folder
        // has to exist before `load` writes to it.
        std::filesystem::create_directories(folder / "scenes");
        // Input is fed as a platform feeds it: at the start of the frame, after beginFrame.
        engine.addFrameStartHook([this] {
            input().beginFrame();
            // The fed input runs once. It is moved out and `feed` is set to null before the call,
            // since a moved-from `std::function` has no specified content; without the reset a
            // later frame could feed the same touch again.
            if (feed) {
                auto f = std::move(feed);
                feed = nullptr;
                f();
            }
        });
    }
    // Resources set by a test point into this fixture's folder, so they are dropped before the
    // members are destroyed.
    void TearDown() override {
        setInput(nullptr);
        setResources(nullptr);
    }

    // Loads a scene made of these objects and runs its first frame.
    void load(const std::string& objects) {
        std::ofstream(folder / "scenes" / "ui.json") << "{\"objects\": [" << objects << "]}";
        std::ofstream(folder / "scenes.json") << R"({"scenes": ["ui"]})";
        engine.loadBuildList();
        engine.loadFirstScene();
        // The frame lays the widgets out; `centreOf` and the rectangle checks read the result of
        // that layout.
        engine.runFrame();
    }
    // The result is dereferenced without a check, so the name has to be one the engine finds.
    // Tests that hide or destroy an object take a reference first, or reach it another way.
    Object& find(const char* name) { return *engine.find(name); }
    // Assumes one `UIRoot` at a time. A test that loads several scenes in a row destroys the old
    // root before the next load.
    UIRoot& root() { return *engine.findComponent<UIRoot>(); }
    Probe& probe() { return *find("Probe").getComponent<Probe>(); }

    // Runs a frame whose input is what `f` feeds.
    void frameWith(std::function<void()> f) {
        // The input is only stored here; the hook feeds it inside `runFrame`, so the widgets see
        // it in that same frame. When this returns, the bindings it set off have been recorded.
        feed = std::move(f);
        engine.runFrame();
    }
    // A tap as a finger gives it: down in one frame, up in the next.
    void tapAt(Vec2 pixels) {
        // Down and up go into separate frames, so the press has been handled by the widgets before
        // the lift arrives. Both calls must use the same touch id.
        frameWith([=, this] { input().touchBegin(1, pixels); });
        frameWith([] { input().touchEnd(1); });
    }
    // Gives the centre in screen pixels, which is what touches are fed in, from the rectangle of
    // the latest layout. For `kCentreBox` at 1280 x 720 that is (540 + 100, 320 + 40) = (640,
    // 360). Call it while the widget is laid out; a test that hides the widget takes the point
    // beforehand.
    Vec2 centreOf(const char* name) {
        const Rect& r = find(name).getComponent<UIWidget>()->rect();
        return root().toPixels({r.x + r.w / 2, r.y + r.h / 2});
    }

    std::function<void()> feed;
    engine::test::TempFolder folder{"ui-test"};
    // Declared after `folder` because its initialiser reads the folder's path, and members are
    // initialised in order of declaration. They are destroyed in reverse, so the engine goes
    // before its content folder.
    Engine engine{{.contentDir = folder.path().string()}};
};

// Object and component share the name: bindings target the object called "Probe", while `probe()`
// looks the component up by its type.
const char* kProbe = R"({"name": "Probe", "components": [{"type": "Probe"}]})";

// Builds one scene object holding both a sprite, which gives the rectangle and depth, and a
// button, which gives the bindings. `box` is spliced in as bare fields, so it must be a
// comma-separated list without braces. The bindings are written click, press, release on
// purpose-neutral terms: the order in which they fire comes from the touch, not from this text.
std::string button(const std::string& name, int depth, const std::string& box, bool active = true) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "UISprite", "fields": {"depth": )" + std::to_string(depth) + ", " + box +
           R"(}}, {"type": "UIButton", "fields": {"onClick": [{"target": "Probe", "operation": "Clicked"}],
             "onPress": [{"target": "Probe", "operation": "Pressed"}], "onRelease": [{"target": "Probe", "operation": "Released"}]}}]})";
}

// Each edge is a fraction of the parent followed by an offset in units. In a 1280 x 720 parent,
// left is 0.5 * 1280 - 100 = 540 and bottom is 0.5 * 720 - 40 = 320, which gives a centred box of
// 200 x 80.
const std::string kCentreBox = R"("left": [0.5, -100], "right": [0.5, 100], "bottom": [0.5, -40], "top": [0.5, 40])";

// The root's height in units is fixed by `manualHeight` and its width follows from the screen's
// shape. On 1920 x 1080 with 720 units, one unit is 1.5 pixels and the root is 1280 units wide, so
// the box lands exactly where it does on 1280 x 720. The portrait screen gives a root of 720 x
// 1280, hence left 360 - 100 = 260 and bottom 640 - 40 = 600.
TEST_F(Ui, AnchorsPlaceEdgesInTheRootsUnitsOnEveryScreen) {
    struct Case {
        int width, height, manualHeight;
        Rect expected;  // the 200 x 80 box centred, and lifted 115 units off the bottom edge for the strip
    };
    for (const Case& c : {Case{1280, 720, 720, {540, 320, 200, 80}}, Case{720, 1280, 1280, {260, 600, 200, 80}},
                          Case{1920, 1080, 720, {540, 320, 200, 80}}}) {
        device().setScreenSize(c.width, c.height);
        // A new engine for each case keeps the objects of the previous case out of the layout.
        Engine e{{.contentDir = folder.path().string()}};
        Object& rootObject = e.createObject("Root");
        rootObject.addComponent<UIRoot>()->manualHeight = c.manualHeight;
        Object& box = e.createObject("Box");
        box.setParent(&rootObject);
        auto* w = box.addComponent<UIWidget>();
        w->left = {0.5f, -100}, w->right = {0.5f, 100}, w->bottom = {0.5f, -40}, w->top = {0.5f, 40};
        Object& strip = e.createObject("Area");
        strip.setParent(&rootObject);
        auto* area = strip.addComponent<UIWidget>();
        // Only the bottom edge moves; the top stays at the root's top edge, so the height shrinks
        // by the same 115 units that y gains.
        area->setBottomOffset(115);
        // No frame is run in this test, so the rectangles are only filled in by this direct call.
        rootObject.getComponent<UIRoot>()->layout();
        EXPECT_EQ(w->rect(), c.expected) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(area->rect().y, 115);
        EXPECT_FLOAT_EQ(area->rect().h, static_cast<float>(c.manualHeight) - 115);
        EXPECT_FLOAT_EQ(rootObject.getComponent<UIRoot>()->unitToPixels(), static_cast<float>(c.height) / c.manualHeight);
    }
}

// With `shorterSide` set, `manualHeight` measures whichever side of the screen is shorter. On 1080
// x 1920 that is the width: 1080 / 720 = 1.5 pixels a unit, and the height becomes 1920 / 1.5 =
// 1280 units. The landscape case gives the same result as an ordinary root, and the square one
// shows that equal sides need no special choice.
TEST_F(Ui, ARootOnTheShorterSideSpansTheWidthOfAPortraitScreen) {
    struct Case {
        int width, height;
        Vec2 virtualSize;
        float unitToPixels;
        Rect expected;  // the 200 x 80 box centred
    };
    for (const Case& c : {Case{1280, 720, {1280, 720}, 1, {540, 320, 200, 80}},
                          Case{720, 1280, {720, 1280}, 1, {260, 600, 200, 80}},
                          Case{1080, 1920, {720, 1280}, 1.5f, {260, 600, 200, 80}},
                          Case{720, 720, {720, 720}, 1, {260, 320, 200, 80}}}) {
        device().setScreenSize(c.width, c.height);
        Engine e{{.contentDir = folder.path().string()}};
        Object& rootObject = e.createObject("Root");
        auto* root = rootObject.addComponent<UIRoot>();
        root->manualHeight = 720;
        root->shorterSide = true;
        Object& box = e.createObject("Box");
        box.setParent(&rootObject);
        auto* w = box.addComponent<UIWidget>();
        w->left = {0.5f, -100}, w->right = {0.5f, 100}, w->bottom = {0.5f, -40}, w->top = {0.5f, 40};
        root->layout();
        EXPECT_EQ(root->virtualSize(), c.virtualSize) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(root->unitToPixels(), c.unitToPixels) << c.width << "x" << c.height;
        EXPECT_EQ(w->rect(), c.expected) << c.width << "x" << c.height;
        // The far corner in units must land on the far corner in pixels, which ties the virtual
        // size and the scale together.
        EXPECT_EQ(root->toPixels(root->virtualSize()), (Vec2{static_cast<float>(c.width), static_cast<float>(c.height)}));
    }
}

// The null canvas measures every glyph as 0.55 of the size wide and a line as high as the size.
TEST(TextFitting, ALongTextShrinksToTheLargestSizeThatFitsAndNoFurtherThanHalf) {
    NullCanvas canvas;
    struct Case {
        const char* label;
        const char* text;
        bool wrap;
        Vec2 box;
        float expected;
    };
    // Sizes step in whole pixels. The 22 glyphs are 12.1 wide for each pixel of size: 28 gives
    // 338.8, which fits in 350, while 29 gives 350.9, which does not. In the last case the 40
    // glyphs are 594 wide at 27, under two box widths, so two lines of 27 fit in 80; at 28 they
    // are 616 wide and need a third line, 84 high.
    for (const Case& c : {Case{"fits", "Play", false, {300, 50}, 40},                      // 88 wide
                          Case{"one line too long", "Willst du schon gehen?", false, {350, 50}, 28},  // 22 glyphs: 484 at 40
                          Case{"far too long stops at half", "Willst du schon gehen? Wirklich?", false, {100, 50}, 20},
                          Case{"a single wrapped line is never too high", "Play", true, {300, 20}, 40},
                          Case{"wrapped lines too high", "Do you really want to quit the game now?", true, {300, 80}, 27}}) {
        TextStyle style;
        // The requested size is the upper bound of the search; half of it, 20, is the lower one.
        style.size = 40;
        style.wrap = c.wrap;
        const float size = fittedTextSize(canvas, c.text, style, c.box);
        EXPECT_EQ(size, c.expected) << c.label;
        TextStyle fitted = style;
        fitted.size = size;
        // A width of 0 asks for the text on one line, so the unwrapped cases are judged by width
        // and the wrapped ones by height.
        const Vec2 m = canvas.measureText(c.text, fitted, c.wrap ? c.box.x : 0);
        // At the lower bound the text may still overflow its box: 32 glyphs at 20 are 352 wide in
        // a box of 100. Fitting can therefore only be checked above it.
        if (size > 20) {
            // A single wrapped line may be higher than its box, as 40 is in a box of 20, so the
            // limit is the larger of the box height and the size. The half pixel allows for
            // rounding in the measurement.
            EXPECT_LE(c.wrap ? m.y : m.x, (c.wrap ? std::max(c.box.y, size) : c.box.x) + 0.5f) << c.label;
            if (size < 40) {  // and one pixel larger would not fit
                fitted.size = size + 1;
                const Vec2 larger = canvas.measureText(c.text, fitted, c.wrap ? c.box.x : 0);
                EXPECT_GT(c.wrap ? larger.y : larger.x, c.wrap ? c.box.y : c.box.x) << c.label;
            }
        }
    }
}

// The font size is given in units and fitted in pixels. At two pixels a unit, size 20 asks for 40
// pixels and the 175 units between left and right become 350 pixels, so the fitted size is 28 as
// in the plain fitting test.
TEST_F(Ui, ALabelDrawsItsTextAtTheFittedSizeUnlessAskedNotTo) {
    // Only `text` is overridden; measuring still goes through `NullCanvas`, so the fitted sizes
    // can be worked out by hand.
    struct Recording : NullCanvas {
        std::vector<float> sizes;
        void text(const Rect&, std::string_view, const TextStyle& style, int) override { sizes.push_back(style.size); }
    } canvas;
    device().setScreenSize(2560, 1440);  // two pixels a unit
    Engine e{{.contentDir = folder.path().string()}};
    Object& rootObject = e.createObject("Root");
    auto* root = rootObject.addComponent<UIRoot>();
    Object& title = e.createObject("Title");
    title.setParent(&rootObject);
    auto* label = title.addComponent<UILabel>();
    label->text = "Willst du schon gehen?";
    label->fontSize = 20;  // 40 pixels: 484 wide, in a box of 350
    label->left = {0.5f, -88}, label->right = {0.5f, 87}, label->bottom = {0.5f, -25}, label->top = {0.5f, 25};
    root->layout();
    // The width and height can go through the point conversion because it only scales. The
    // rectangle is not flipped to a top-left origin, which does not matter here as the canvas
    // records sizes alone.
    const auto toPixels = [root](const Rect& r) {
        const Vec2 p = root->toPixels({r.x, r.y}), q = root->toPixels({r.w, r.h});
        return Rect{p.x, p.y, q.x, q.y};
    };
    label->draw(canvas, toPixels, root->unitToPixels());
    label->draw(canvas, toPixels, root->unitToPixels());  // the fitting is kept
    // Switching the option off must win over the size kept from the earlier draws: the text is
    // drawn at the full 40 although it overflows.
    label->shrinkToFit = false;
    label->draw(canvas, toPixels, root->unitToPixels());
    EXPECT_THAT(canvas.sizes, ::testing::ElementsAre(28.0f, 28.0f, 40.0f));
}

// Padding keeps the text off the rectangle's edges: it is drawn in the rectangle made smaller by
// the padding on every side, and fitted to that smaller box.
TEST_F(Ui, ALabelsPaddingShrinksTheBoxItsTextIsFittedAndDrawnIn) {
    struct Recording : NullCanvas {
        // Holds the rectangle the text is drawn in together with its size, since padding has to
        // change both.
        std::vector<std::pair<Rect, float>> texts;
        void text(const Rect& r, std::string_view, const TextStyle& style, int) override { texts.push_back({r, style.size}); }
    } canvas;
    Engine e{{.contentDir = folder.path().string()}};
    Object& rootObject = e.createObject("Root");
    auto* root = rootObject.addComponent<UIRoot>();  // 1280 x 720: a pixel a unit
    Object& title = e.createObject("Title");
    title.setParent(&rootObject);
    auto* label = title.addComponent<UILabel>();
    label->text = "Willst du schon gehen?";  // 22 glyphs: 484 wide at 40, 440 at 36
    label->fontSize = 40;
    label->left = {0, 100}, label->right = {0, 580}, label->bottom = {0, 100}, label->top = {0, 160};  // 480 x 60
    struct Case {
        float padding;
        Rect drawn;  // canvas pixels, top-left origin
        float size;
    };
    // The label's top edge is at 160 units, so on the canvas y is 720 - 160 = 560. Without padding
    // 480 / 12.1 = 39.7 gives size 39; with 20 on each side 440 / 12.1 = 36.4 gives 36. A padding
    // of 400 would make the box negative, so it collapses to an empty one at the centre, (100 +
    // 240, 560 + 30), and the size stops at half of 40.
    for (const Case& c : {Case{0, {100, 560, 480, 60}, 39}, Case{20, {120, 580, 440, 20}, 36},
                          Case{400, {340, 590, 0, 0}, 20}}) {  // more than the box: an empty box, the smallest size
        // The same label is reused, so a size fitted for the previous padding must not be kept for
        // the new box.
        label->padding = c.padding;
        root->layout();
        canvas.texts.clear();
        // Drawing goes through the root rather than the label, so the conversion from units to
        // canvas pixels with a flipped y is covered as well.
        root->draw(canvas);
        SCOPED_TRACE(c.padding);
        ASSERT_EQ(canvas.texts.size(), 1u);
        EXPECT_EQ(canvas.texts[0].first, c.drawn);
        EXPECT_EQ(canvas.texts[0].second, c.size);
    }
}

TEST_F(Ui, SpritesKeepTheirAspectFromTheChosenSideAndScaleShrinksAboutTheCentre) {
    // The ratio is width over height, and the recomputed side is centred in the anchored box. Wide
    // keeps its width of 200, so its height becomes 100 and y moves up by 50. Tall keeps its
    // height of 100, so its width becomes 200 and x moves by 100. Free names no source side, so
    // its ratio of 2 has no effect; only the scale halves it, from 100 to 50 about the centre.
    // Inner has no anchors of its own and fills its parent's already scaled rectangle.
    load(R"({"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Wide", "components": [{"type": "UISprite", "fields": {"aspectRatio": 2, "aspectRatioSource": "BasedOnWidth",
           "left": [0, 0], "right": [0, 200], "bottom": [0, 0], "top": [0, 200]}}]},
        {"name": "Tall", "components": [{"type": "UISprite", "fields": {"aspectRatio": 2, "aspectRatioSource": "BasedOnHeight",
           "left": [0, 0], "right": [0, 400], "bottom": [0, 0], "top": [0, 100]}}]},
        {"name": "Free", "scale": [0.5, 0.5, 1], "components": [{"type": "UISprite", "fields": {"aspectRatio": 2,
           "left": [0, 0], "right": [0, 100], "bottom": [0, 0], "top": [0, 100]}}],
           "children": [{"name": "Inner", "components": [{"type": "UIWidget"}]}]}]})");
    EXPECT_EQ(find("Wide").getComponent<UISprite>()->rect(), (Rect{0, 50, 200, 100}));
    EXPECT_EQ(find("Tall").getComponent<UISprite>()->rect(), (Rect{100, 0, 200, 100}));
    EXPECT_EQ(find("Free").getComponent<UISprite>()->rect(), (Rect{25, 25, 50, 50}));
    EXPECT_EQ(find("Inner").getComponent<UIWidget>()->rect(), (Rect{25, 25, 50, 50}));  // children follow
}

// The layout keeps which widgets it found until the hierarchy changes; every change of shape
// shows in the next layout, and anchors moved without one show too.
TEST_F(Ui, LayoutFollowsEveryChangeOfTheHierarchy) {
    load(R"({"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Panel", "components": [{"type": "UIWidget", "fields": {"left": [0, 100], "bottom": [0, 100]}}], "children": [
          {"name": "Hidden", "active": false, "components": [{"type": "UIWidget", "fields": {"left": [0, 10]}}]},
          {"name": "Plain", "children": [{"name": "Deep", "components": [{"type": "UIWidget", "fields": {"left": [0, 20]}}]}]}]},
        {"name": "Other", "components": [{"type": "UIWidget"}]}]})");
    // Kept as a reference because it is still needed at the end, after the root object has been
    // deactivated.
    UIRoot& ui = root();
    // Lays out first and then lists the widgets, so each check sees the hierarchy as it is at that
    // moment, without a frame in between. Parents come before their children and siblings stay in
    // order.
    auto names = [&] {
        ui.layout();
        std::vector<std::string> out;
        for (const UIWidget* w : ui.widgets()) out.push_back(w->object().name());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(), (V{"Panel", "Deep", "Other"})) << "an object without a widget passes its parent's rectangle on";
    EXPECT_FLOAT_EQ(find("Deep").getComponent<UIWidget>()->rect().x, 120);

    // Deep sits 20 units inside Panel's left edge, so it moves from 100 + 20 to 300 + 20.
    find("Panel").getComponent<UIWidget>()->left = {0, 300};  // no change of shape: read afresh
    ui.layout();
    EXPECT_FLOAT_EQ(find("Deep").getComponent<UIWidget>()->rect().x, 320);

    Object& hidden = *find("Panel").findChild("Hidden");
    hidden.setActive(true);
    EXPECT_EQ(names(), (V{"Panel", "Hidden", "Deep", "Other"}));
    // This disables the component and not the object, which is a separate way of leaving the
    // layout and has to be noticed too.
    hidden.getComponent<UIWidget>()->setEnabled(false);
    EXPECT_EQ(names(), (V{"Panel", "Deep", "Other"}));
    // Switched back on so that Hidden is present in the lists that follow.
    hidden.getComponent<UIWidget>()->setEnabled(true);

    Object& added = engine.createObject("Added");
    added.setParent(&find("Other"));
    EXPECT_EQ(names(), (V{"Panel", "Hidden", "Deep", "Other"})) << "no widget yet";
    // Adding a component to an object already in the tree must count as a change of shape, just as
    // adding the object would.
    added.addComponent<UIWidget>()->left = {0, 5};
    EXPECT_EQ(names(), (V{"Panel", "Hidden", "Deep", "Other", "Added"}));

    // Deep goes behind Added as the newest child of Other. Other fills the root from x = 0, so
    // Deep's offset of 20 is now its whole x.
    find("Deep").setParent(&find("Other"), false);
    EXPECT_EQ(names(), (V{"Panel", "Hidden", "Other", "Added", "Deep"}));
    EXPECT_FLOAT_EQ(find("Deep").getComponent<UIWidget>()->rect().x, 20) << "laid out in its new parent";

    // Hidden goes together with its parent Panel. Deep stays, because it was moved to Other
    // beforehand.
    engine.destroy(find("Panel"));
    EXPECT_EQ(names(), (V{"Other", "Added", "Deep"})) << "gone as soon as its removal is pending";
    // Only the widget is destroyed. The object Added stays under Other, merely without a rectangle
    // of its own.
    engine.destroy(*find("Added").getComponent<UIWidget>());
    EXPECT_EQ(names(), (V{"Other", "Deep"}));
    // The frame carries out the pending removals; the list must be the same before and after.
    engine.runFrame();
    EXPECT_EQ(names(), (V{"Other", "Deep"}));

    // The copy brings Other's children along. Added has lost its widget, so its copy is not
    // listed, and only Deep appears under the clone.
    engine.instantiate(find("Other"), std::nullopt, std::nullopt, &find("Root"));
    EXPECT_EQ(names(), (V{"Other", "Deep", "Other(Clone)", "Deep"}));
    find("Root").setActive(false);
    EXPECT_TRUE(names().empty());
}

// The frame lays the UI out again only when something changed, and every kind of change shows in
// the rectangles after the next frame: anchors set by code, the object's scale, a sprite's aspect
// rule, the screen, the root's size, the widget's enabled flag, a parent's anchors.
TEST_F(Ui, TheFramesRetainedLayoutFollowsEveryChangeOfItsInputs) {
    struct Case {
        const char* change;
        std::function<void()> apply;
        Rect expected;  // Box's rectangle after the frame
    };
    // Box starts as 200 x 100 with its centre at (200, 150), and scale and aspect work about that
    // centre: halved it starts at (150, 125), and as a square of 100 it starts at x = 150. The
    // screen and root height cases expect the starting rectangle, because all of Box's fractions
    // are 0 and its offsets do not depend on the root's size. Moving the parent's left edge by 10
    // shifts both of Box's side edges, so the width stays 200.
    const std::vector<Case> cases = {
        {"nothing", [] {}, {100, 100, 200, 100}},
        {"anchor set by code", [this] { find("Box").getComponent<UISprite>()->left = {0, 50}; }, {50, 100, 250, 100}},
        {"offset set through the banner's call", [this] { find("Box").getComponent<UISprite>()->setBottomOffset(20); }, {100, 20, 200, 180}},
        {"object scaled", [this] { find("Box").transform().localScale = {0.5f, 0.5f, 1}; }, {150, 125, 100, 50}},
        {"aspect rule set", [this] {
             auto* s = find("Box").getComponent<UISprite>();
             s->aspectRatio = 1;
             s->aspectRatioSource = AspectRatioSource::BasedOnHeight;
         }, {150, 100, 100, 100}},
        {"screen resized", [] { device().setScreenSize(640, 360); }, {100, 100, 200, 100}},
        {"root's height changed", [this] { root().manualHeight = 360; }, {100, 100, 200, 100}},
        {"parent's anchor set", [this] { find("Panel").getComponent<UIWidget>()->left = {0, 10}; }, {110, 100, 200, 100}},
    };
    for (const Case& c : cases) {
        // One case resizes the screen, so the size is restored before the next scene is loaded.
        device().setScreenSize(1280, 720);
        load(R"({"name": "Root", "components": [{"type": "UIRoot"}], "children": [
            {"name": "Panel", "components": [{"type": "UIWidget"}], "children": [
              {"name": "Box", "components": [{"type": "UISprite", "fields": {"left": [0, 100], "right": [0, 300],
                 "bottom": [0, 100], "top": [0, 200]}}]}]}]})");
        // A frame without any change, so that the layout is already a retained one when the change
        // is applied. The next frame then has to notice the change itself.
        engine.runFrame();
        c.apply();
        engine.runFrame();
        EXPECT_EQ(find("Box").getComponent<UISprite>()->rect(), c.expected) << c.change;
        // The root is removed and a frame run before the next load; otherwise two objects named
        // Box and two roots would exist, and the lookups by name could return the old ones.
        engine.destroy(find("Root"));
        engine.runFrame();
    }
    device().setScreenSize(1280, 720);
}

// Disabling a widget takes it out of the next frame's layout (and so out of the hit test and the
// drawing) without any other change; enabling it brings it back.
TEST_F(Ui, TheFramesLayoutDropsAWidgetDisabledSinceTheLastFrame) {
    load(R"({"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "A", "components": [{"type": "UIWidget"}]}, {"name": "B", "components": [{"type": "UIWidget"}]}]})");
    // Unlike the lambda of the same name in the hierarchy test, this one does not call `layout`:
    // it reads what the frame itself laid out, which is what is being tested.
    auto names = [&] {
        std::vector<std::string> out;
        for (const UIWidget* w : root().widgets()) out.push_back(w->object().name());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(), (V{"A", "B"}));
    find("A").getComponent<UIWidget>()->setEnabled(false);
    engine.runFrame();
    EXPECT_EQ(names(), (V{"B"}));
    find("A").getComponent<UIWidget>()->setEnabled(true);
    engine.runFrame();
    EXPECT_EQ(names(), (V{"A", "B"}));
}

// All the candidates lie over one point, so depth and state alone decide. Hidden has the higher
// depth of the buttons but is inactive, and the label at depth 20 is not interactive, which leaves
// High at depth 5 ahead of Low at depth 1.
TEST_F(Ui, TouchesGoToTheTopmostActiveInteractiveWidget) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" +
         button("Low", 1, kCentreBox) + "," + button("High", 5, kCentreBox) + "," + button("Hidden", 9, kCentreBox, false) +
         R"(, {"name": "Label", "components": [{"type": "UILabel", "fields": {"depth": 20, "text": "over it"}}]}]})");
    // `centreOf` returns pixels while the hit test works in the root's units, hence the conversion
    // back.
    UIWidget* hit = root().hitTest(root().toUnits(centreOf("Low")));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object().name(), "High");  // the label takes no touches, the hidden button none either

    find("High").setActive(false);
    engine.runFrame();
    EXPECT_EQ(root().hitTest(root().toUnits(centreOf("Low")))->object().name(), "Low");
    // The label covers this corner as well, but with no interactive widget there the hit test
    // returns null.
    EXPECT_EQ(root().hitTest({5, 5}), nullptr);
}

// The panel has no anchors, so it fills the root, and its depth of 3 puts it over the button at 1.
// It has no behaviour of its own; the touch simply ends there, so not even a press reaches the
// button.
TEST_F(Ui, APanelThatBlocksTouchesCoversTheButtonsBelowIt) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" +
         button("Play", 1, kCentreBox) +
         R"(, {"name": "Panel", "components": [{"type": "UISprite", "fields": {"depth": 3, "blocksTouches": true}}]}]})");
    tapAt(centreOf("Play"));
    EXPECT_THAT(probe().calls, ::testing::IsEmpty());
}

// A touch the debug overlay took (it began on one of the overlay's buttons) reaches no widget,
// in any of its phases; the next touch at the same place does.
TEST_F(Ui, ATouchTheOverlayTookPressesNothing) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" +
         button("Play", 1, kCentreBox) + "]}");
    // The touch is taken in the same hook that begins it, before the widgets handle the frame's
    // input. Taken one frame later, the button would already have been pressed.
    frameWith([=, this] {
        input().touchBegin(1, centreOf("Play"));
        input().takeTouch(1);
    });
    frameWith([] { input().touchEnd(1); });
    EXPECT_THAT(probe().calls, ::testing::IsEmpty());
    // The same touch id is used again, which shows that being taken belongs to that one touch and
    // does not stick to the id.
    tapAt(centreOf("Play"));
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed", "Released", "Clicked"));
}

// Checks the order as well as the set of calls: on the lift the release is reported before the
// click. A touch that slides off still owes the button its release, since the button was pressed,
// but gives no click.
TEST_F(Ui, AButtonPressesOnTouchReleasesOnLiftAndClicksOnlyWhenLiftedOverIt) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" +
         button("Play", 1, kCentreBox) + "]}");
    frameWith([=, this] { input().touchBegin(1, centreOf("Play")); });
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed"));
    EXPECT_TRUE(find("Play").getComponent<UIButton>()->pressed());
    frameWith([=, this] { input().touchEnd(1); });
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed", "Released", "Clicked"));

    // Cleared so that the second touch is compared on its own.
    probe().calls.clear();
    frameWith([=, this] { input().touchBegin(2, centreOf("Play")); });
    frameWith([=, this] { input().touchMove(2, {5, 5}); });  // slid off before lifting
    frameWith([=, this] { input().touchEnd(2); });
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed", "Released"));
}

// A held button outlives being hidden but not being destroyed. Hidden, it still reports the
// release, so whatever the press started can be ended. Destroyed, it must be dropped from the held
// touch, or the later lift would reach an object that is gone.
TEST_F(Ui, AButtonHiddenWhileHeldStillReleasesAndOneRemovedIsForgotten) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" +
         button("Play", 1, kCentreBox) + "]}");
    // Taken once while the button is laid out, and used for both touches.
    const Vec2 at = centreOf("Play");
    Object& play = find("Play");
    frameWith([=, this] { input().touchBegin(1, at); });
    play.setActive(false);
    frameWith([] { input().touchEnd(1); });
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed", "Released"));  // no click on a hidden button

    play.setActive(true);
    probe().calls.clear();
    frameWith([=, this] { input().touchBegin(2, at); });
    engine.destroy(play);
    // The removal is completed by this frame, so `play` must not be used after it. The touch is
    // still down at this point and is lifted only in the next frame.
    engine.runFrame();
    frameWith([] { input().touchEnd(2); });
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed"));
}

// Message bindings name their object in plain text under "object", unlike the "target" bindings of
// `button`. The scene gives no onClick, so the tap yields two calls and not three.
TEST_F(Ui, MessageBindingsFindTheirTargetByNameWhenTheyFire) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Fire", "components": [{"type": "UISprite", "fields": {)" + kCentreBox + R"(}},
          {"type": "UIButton", "fields": {"pressMessages": [{"object": "Probe", "operation": "Pressed"}],
                                          "releaseMessages": [{"object": "Probe", "operation": "Released"}]}}]}]})");
    tapAt(centreOf("Fire"));
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Pressed", "Released"));
}

// The bar runs from 100 to 500 units, so the value under a touch is (x - 100) / 400. Fill's right
// edge is anchored at a fraction of the bar, and it is that fraction which the slider moves to
// match its value.
const std::string kSlider = R"({"name": "Bar", "components": [
      {"type": "UISprite", "fields": {"left": [0, 100], "right": [0, 500], "bottom": [0, 100], "top": [0, 140]}},
      {"type": "UISlider", "fields": {"value": 0.5, "foreground": "Fill", "onChange": [{"target": "Probe", "operation": "Changed"}]}}],
      "children": [{"name": "Fill", "components": [{"type": "UISprite", "fields": {"right": [0.5, 0]}}]}]})";

// Starting from 0.5, the touch at 200 gives (200 - 100) / 400 = 0.25. At 900 the formula gives 2
// and at 0 it gives -0.25, which are held to 1 and 0. Those are three real changes, and the lift
// adds none.
TEST_F(Ui, ASliderFollowsItsTouchClampsAndNotifiesOnlyOnChange) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" + kSlider + "]}");
    UISlider& bar = *find("Bar").getComponent<UISlider>();
    // Touch points are written in units and multiplied by this scale, so they stay comparable with
    // the anchors in the scene.
    const float s = root().unitToPixels();
    frameWith([=, this] { input().touchBegin(1, Vec2{200, 120} * s); });  // a quarter along
    EXPECT_FLOAT_EQ(bar.value, 0.25f);
    frameWith([=, this] { input().touchMove(1, Vec2{900, 120} * s); });  // far past the end
    EXPECT_FLOAT_EQ(bar.value, 1.0f);
    frameWith([=, this] { input().touchMove(1, Vec2{0, 120} * s); });  // and before the start
    EXPECT_EQ(bar.value, 0.0f);
    frameWith([=, this] { input().touchEnd(1); });
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Changed", "Changed", "Changed"));
    // One more frame, so that the layout reflects the value set by the drag before Fill is
    // measured.
    engine.runFrame();
    EXPECT_EQ(find("Fill").getComponent<UIWidget>()->rect().w, 0);  // the foreground follows the value

    bar.setValue(0);  // no change, no notification
    EXPECT_EQ(probe().calls.size(), 3u);
}

// The thumb is drawn where the value is: centred on it, at every value including both ends, by
// a drag as by a set value, keeping its own size; the bar's touches still reach the slider.
TEST_F(Ui, ASlidersThumbIsCentredOnItsValueAndKeepsItsSize) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Bar", "components": [
          {"type": "UISprite", "fields": {"left": [0, 100], "right": [0, 500], "bottom": [0, 100], "top": [0, 140]}},
          {"type": "UISlider", "fields": {"value": 0.5, "foreground": "Fill", "thumb": "Thumb"}}],
         "children": [{"name": "Fill", "components": [{"type": "UISprite", "fields": {"right": [0.5, 0]}}]},
                      {"name": "Thumb", "components": [{"type": "UISprite", "fields": {"depth": 2, "cornerRadius": 25,
                        "left": [0.2, -25], "right": [0.2, 25], "bottom": [0.5, -25], "top": [0.5, 25]}}]}]}]})");
    UISlider& bar = *find("Bar").getComponent<UISlider>();
    const UIWidget& thumb = *find("Thumb").getComponent<UIWidget>();
    root().layout();
    // The slider replaces the thumb's fraction of 0.2 with its value and leaves the offsets of 25
    // alone: 100 + 0.5 * 400 - 25 = 275. Vertically the thumb keeps its own anchors: 100 + 0.5 *
    // 40 - 25 = 95.
    EXPECT_EQ(thumb.rect(), (Rect{275, 95, 50, 50})) << "placed on the starting value";
    // At 0 and 1 the thumb's centre lies on the bar's end, so half of it reaches past the bar; it
    // is not pushed back inside.
    for (const float v : {0.0f, 0.3f, 1.0f}) {
        bar.setValue(v);
        root().layout();
        SCOPED_TRACE(v);
        EXPECT_FLOAT_EQ(thumb.rect().x + thumb.rect().w / 2, 100 + 400 * v);
        EXPECT_FLOAT_EQ(thumb.rect().w, 50);
        EXPECT_FLOAT_EQ(thumb.rect().y, 95);
        EXPECT_FLOAT_EQ(thumb.rect().h, 50);
    }
    const float s = root().unitToPixels();
    // A press alone sets the value, without a move: (400 - 100) / 400 = 0.75. The thumb, at this
    // moment still at the bar's right end, follows in the same two frames.
    frameWith([=, this] { input().touchBegin(1, Vec2{400, 120} * s); });
    frameWith([=, this] { input().touchEnd(1); });
    EXPECT_FLOAT_EQ(bar.value, 0.75f);
    EXPECT_FLOAT_EQ(thumb.rect().x + thumb.rect().w / 2, 400);

    struct Recording : NullCanvas {
        std::vector<std::pair<Rect, int>> fills;
        void fillRect(const Rect& r, Color, int depth, float) override { fills.push_back({r, depth}); }
    } canvas;
    root().draw(canvas);
    const float screenH = 720;
    // The thumb spans 95 to 145 units from the bottom, so its top edge on the canvas is 720 - 145
    // = 575, and its left edge is 400 - 25 = 375. The bar and its fill are drawn too, so the list
    // is searched for this one entry with its depth of 2.
    EXPECT_THAT(canvas.fills, ::testing::Contains(std::pair{Rect{375 * s, screenH - 145 * s, 50 * s, 50 * s}, 2})) << "and drawn there";
}

// The sprite fills the root, so an interactive slider would have taken the value 0.5 from a tap in
// the middle. The value staying at 1 shows that the touch was ignored, and the null hit shows that
// it does not stop at the slider either.
TEST_F(Ui, ADisplayOnlySliderLetsTouchesPass) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Health", "components": [{"type": "UISprite"}, {"type": "UISlider", "fields": {"interactive": false}}]}]})");
    tapAt({640, 360});
    EXPECT_FLOAT_EQ(find("Health").getComponent<UISlider>()->value, 1.0f);
    EXPECT_EQ(root().hitTest({640, 360}), nullptr);
}

// The scene gives no value, so the box starts checked. Each tap flips it and notifies once.
TEST_F(Ui, ACheckBoxTogglesOnAClickAndShowsItsMark) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Offer", "components": [{"type": "UISprite", "fields": {)" + kCentreBox + R"(}},
          {"type": "UICheckBox", "fields": {"checkmark": "Mark", "onChange": [{"target": "Probe", "operation": "Changed"}]}}],
         "children": [{"name": "Mark", "components": [{"type": "UISprite"}]}]}]})");
    auto& box = *find("Offer").getComponent<UICheckBox>();
    EXPECT_TRUE(box.value);
    tapAt(centreOf("Offer"));
    EXPECT_FALSE(box.value);
    // The mark is inactive now, so it is taken by its position: Probe, Root, Offer and Mark are 0
    // to 3 in the order of the scene file. Adding an object in front of it would shift this index.
    EXPECT_FALSE(engine.allObjects()[3]->activeSelf());  // Mark
    tapAt(centreOf("Offer"));
    EXPECT_TRUE(box.value);
    EXPECT_THAT(probe().calls, ::testing::ElementsAre("Changed", "Changed"));
}

// A name shared by two active widgets is an error and not a choice of the first one, so a script
// cannot tap the wrong button unnoticed. A path may start at any ancestor, as "Pause/Settings"
// does without the root, or at the root itself. An inactive widget is reported just like one that
// does not exist.
TEST_F(Ui, WidgetsAreFoundByNameOrPathAndOnlyWhenActiveAndUnique) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [
        {"name": "Menu", "components": [{"type": "UIWidget"}], "children": [)" + button("Settings", 1, kCentreBox) + R"(]},
        {"name": "Pause", "components": [{"type": "UIWidget"}], "children": [)" + button("Settings", 1, kCentreBox) + R"(]},
        )" + button("Gone", 1, kCentreBox, false) + "]}");
    std::string problem;
    EXPECT_EQ(findActiveWidget("Settings", &problem), nullptr);
    EXPECT_EQ(problem, "2 active widgets are named \"Settings\"; give a path such as \"Parent/Settings\"");
    ASSERT_NE(findActiveWidget("Pause/Settings"), nullptr);
    EXPECT_EQ(findActiveWidget("Pause/Settings")->object().parent()->name(), "Pause");
    EXPECT_EQ(findActiveWidget("Root/Menu/Settings")->object().parent()->name(), "Menu");
    EXPECT_EQ(findActiveWidget("Gone", &problem), nullptr);
    EXPECT_EQ(problem, "no active widget named \"Gone\"");
    EXPECT_EQ(locateWidget("Nothing").problem, "no active widget named \"Nothing\"");
    // The script's locator returns a point to touch instead of the widget, or a problem text when
    // there is none.
    EXPECT_EQ(locateWidget("Menu/Settings").centre, (Vec2{640, 360}));
}

// Cover lies over Low at a greater depth and blocks touches, so the scripted tap must come to
// nothing although Low is found by name. The drags show that a slider can be driven to both ends
// exactly.
TEST_F(Ui, ScriptTapsAndDragsGoThroughTheRealHitTest) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" + button("Low", 1, kCentreBox) +
         "," + kSlider + R"(, {"name": "Cover", "components": [{"type": "UISprite", "fields": {"depth": 4, "blocksTouches": true,
           "left": [0.5, -100], "right": [0.5, 100], "bottom": [0.5, -40], "top": [0.5, 40]}}]}]})");
    auto script = InputScript::parse(R"([{"frame": 2, "tap": "Low"}, {"frame": 4, "drag": {"widget": "Bar", "to": 0, "duration": 0.1}},
                                          {"frame": 20, "drag": {"widget": "Bar", "to": 1}}, {"frame": 40, "tap": "Missing"}])",
                                     "taps.json");
    // The script knows widgets only by name and asks this function for their place when an event
    // is due. That is why "Missing" passes the parser and fails only when its frame comes.
    script.setWidgetLocator(locateWidget);
    std::string scriptError;
    engine.addFrameStartHook([&] {
        // Caught inside the hook, so the error does not leave `runFrame` and the message can be
        // compared at the end.
        try {
            script.apply(static_cast<int>(engine.time().frameCount), engine.time().realtimeSinceStartup, input(), device());
        } catch (const InputScriptError& e) {
            scriptError = e.what();
        }
    });
    for (int i = 0; i < 19; ++i) engine.runFrame();
    EXPECT_THAT(probe().calls, ::testing::Not(::testing::Contains("Clicked")));  // covered
    EXPECT_EQ(find("Bar").getComponent<UISlider>()->value, 0.0f);                // exactly the end
    // With the frame run by `load` this makes 39, short of the faulty event at frame 40, so the
    // second drag is checked before the error can occur.
    for (int i = 0; i < 19; ++i) engine.runFrame();
    EXPECT_EQ(find("Bar").getComponent<UISlider>()->value, 1.0f);
    for (int i = 0; i < 5; ++i) engine.runFrame();
    EXPECT_EQ(scriptError, "taps.json: event 3: \"tap\": no active widget named \"Missing\"");
}

// These faults can be seen in the text alone, so `parse` reports them before any frame runs. Each
// message gives the file name passed in, the index of the event counted from 0, and the field at
// fault. A widget that does not exist is not among them, as that depends on the scene at the time.
TEST_F(Ui, ScriptsRejectMalformedTapsAndDragsWhenLoaded) {
    struct Case {
        const char* script;
        const char* error;
    };
    for (const Case& c : {Case{R"([{"time": 1, "tap": ""}])", "s.json: event 0: \"tap\" needs a widget name"},
                          Case{R"([{"time": 1, "tap": 3}])", "s.json: event 0: \"tap\" must be a text"},
                          Case{R"([{"time": 1, "drag": {"widget": "Bar"}}])", "s.json: event 0: drag: needs \"to\""},
                          Case{R"([{"time": 1, "drag": {"widget": "Bar", "to": 2}}])",
                               "s.json: event 0: \"drag.to\" must be a slider value from 0 to 1"},
                          Case{R"([{"time": 1, "drag": {"to": 0}}])", "s.json: event 0: drag: needs \"widget\""}}) {
        try {
            InputScript::parse(c.script, "s.json");
            // Reached only if the parser accepts the script; without it such a case would pass
            // silently.
            ADD_FAILURE() << c.script;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

// Play exists and is active, so finding it succeeds; what fails is that it has no slider to take
// the value 1. The parser cannot know this, so the error comes from `apply`.
TEST_F(Ui, ADragOfSomethingThatIsNoSliderIsAScriptError) {
    load(std::string(kProbe) + R"(, {"name": "Root", "components": [{"type": "UIRoot"}], "children": [)" + button("Play", 1, kCentreBox) + "]}");
    auto script = InputScript::parse(R"([{"frame": 0, "drag": {"widget": "Play", "to": 1}}])", "d.json");
    script.setWidgetLocator(locateWidget);
    // A separate input, so that nothing the script does before throwing reaches the fixture's own.
    Input in;
    EXPECT_THROW(script.apply(0, 0, in, device()), InputScriptError);
}

TEST_F(Ui, BadBindingsAndReferencesStopTheLoadNamingFileObjectAndField) {
    struct Case {
        std::string objects;
        std::string error;
    };
    const std::string file = (folder / "scenes" / "ui.json").string();
    for (const Case& c : std::vector<Case>{
             {std::string(kProbe) + R"(, {"name": "Play", "components": [{"type": "UIButton", "fields": {
                 "onClick": [{"target": "Probe", "operation": "OnPlay_Click"}]}}]})",
              file + ": line 2: object \"Play\": component \"UIButton\": field \"onClick\": item 0: object \"Probe\" has no operation \"OnPlay_Click\""},
             {R"({"name": "Bar", "components": [{"type": "UISlider", "fields": {"foreground": "NoSuchFill"}}]})",
              file + ": line 1: object \"Bar\": component \"UISlider\": field \"foreground\": no object with id \"NoSuchFill\" in this file"},
             {R"({"name": "Box", "components": [{"type": "UIWidget", "fields": {"bottom": [0, 1.5]}}]})",
              file + ": line 1: object \"Box\": component \"UIWidget\": field \"bottom\": expected integer, got number"}}) {
        std::ofstream(folder / "scenes" / "ui.json") << "{\"objects\": [" << c.objects << "]}";
        std::ofstream(folder / "scenes.json") << R"({"scenes": ["ui"]})";
        // A new engine for each case, so that objects from a load that stopped halfway do not
        // reach the next one. The component types come from the shared registry filled in `SetUp`.
        Engine e{{.contentDir = folder.path().string()}};
        // Kept outside the `try`: the list of scenes is valid, and only loading the scene itself
        // is expected to fail.
        e.loadBuildList();
        try {
            e.loadFirstScene();
            ADD_FAILURE() << c.objects;
        } catch (const SceneError& err) {
            EXPECT_EQ(std::string(err.what()), c.error);
        }
    }
}

// A code is six or eight hexadecimal digits in brackets, and "[-]" ends it. With six digits the
// alpha is 1. Other bracketed text stays visible: "play" is no number, "12345" has five digits,
// and "gg0000" contains letters outside the range.
TEST_F(Ui, LabelsKeepColourCodesInTheirTextAndDrawWithoutThem) {
    std::optional<Color> first;
    EXPECT_EQ(UILabel::visibleText("[ff0000]Red[-] and [00ff0080]green[-]", &first), "Red and green");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (Color{1, 0, 0, 1}));
    EXPECT_EQ(UILabel::visibleText("[play] [12345] [gg0000]"), "[play] [12345] [gg0000]");
}

// What a label hands the canvas: its text without codes, tinted by the first code.
TEST_F(Ui, ALabelDrawsItsVisibleTextTintedByItsFirstCode) {
    struct TextCanvas : NullCanvas {
        // The text is copied into a string, since the view handed to `text` need not stay valid
        // after the call.
        std::vector<std::pair<std::string, Color>> drawn;
        void text(const Rect&, std::string_view utf8, const TextStyle& style, int) override {
            drawn.emplace_back(std::string(utf8), style.color);
        }
    };
    struct Case {
        const char* text;
        const char* shown;  // nullptr: nothing drawn
        Color tint;
    };
    const Case cases[] = {
        {"Plain words", "Plain words", Color{1, 1, 1, 1}},
        {"[ff0000]Red[-] and more", "Red and more", Color{1, 0, 0, 1}},
        {"[play] stays", "[play] stays", Color{1, 1, 1, 1}},
        {"[ff0000][-]", nullptr, {}},
        {"", nullptr, {}},
    };
    // This label has no root and is not laid out. It is drawn directly, with a conversion that
    // changes nothing and a scale of 1, so only the text and the tint are under test.
    UILabel* label = engine.createObject("Label").addComponent<UILabel>();
    // The tint expected for text without a code is this white, so a code's colour stands out from
    // it.
    label->color = Color{1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextCanvas canvas;
        label->text = c.text;
        label->draw(canvas, [](const Rect& r) { return r; }, 1.0f);
        // A text made only of codes has nothing visible left, so the canvas is not called at all,
        // just as for an empty text. There is then no entry to look at below.
        if (!c.shown) {
            EXPECT_TRUE(canvas.drawn.empty());
            continue;
        }
        ASSERT_EQ(canvas.drawn.size(), 1u);
        EXPECT_EQ(canvas.drawn[0].first, c.shown);
        EXPECT_EQ(canvas.drawn[0].second, c.tint);
    }
}

// Fonts are asked for without an extension. A ".font" file holds the path of the real font, and
// the resource counts as existing only if that path leads to a file; a ".ttf" file is the font
// itself.
TEST_F(Ui, AFontResourceIsAFontFileOrAPointerToAnExistingOne) {
    std::filesystem::create_directories(folder / "Resources" / "Fonts");
    // The line break at the end must not be taken as part of the path. The target is written only
    // afterwards, which is fine because nothing is looked up before the checks.
    std::ofstream(folder / "Resources" / "Fonts" / "good.font") << (folder / "real.ttf").string() << "\n";
    // The content is no real font: the check is about the file being there, not about whether it
    // can be read as one.
    std::ofstream(folder / "real.ttf") << "font bytes";
    std::ofstream(folder / "Resources" / "Fonts" / "dangling.font") << "/no/such/font.ttf\n";
    std::ofstream(folder / "Resources" / "Fonts" / "own.ttf") << "font bytes";
    setResources(std::make_shared<Resources>(folder.path().string()));
    EXPECT_TRUE(fontResourceExists("Fonts/good"));
    EXPECT_TRUE(fontResourceExists("Fonts/own"));
    EXPECT_FALSE(fontResourceExists("Fonts/dangling"));
    EXPECT_FALSE(fontResourceExists("Fonts/none"));
}

}  // namespace
