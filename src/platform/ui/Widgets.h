#pragma once
// The UI widget toolkit: flat screens (menus, buttons, labels, sliders) built from components in
// scene files, laid out and hit-tested headless, drawn through the 2D canvas (Canvas.h).
//
//   {"name": "UI Root", "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}],
//    "children": [
//      {"name": "Play", "components": [
//        {"type": "UISprite", "fields": {"left": [0.5, -150], "right": [0.5, 150],
//                                        "bottom": [0.5, -40], "top": [0.5, 40],
//                                        "image": "UI/button", "depth": 2}},
//        {"type": "UIButton", "fields": {"onClick": [{"target": "Menu", "operation": "OnPlayButton_Click"}]}}],
//       "children": [{"name": "Label", "components": [
//        {"type": "UILabel", "fields": {"text": "[play]", "fontSize": 40, "depth": 3}}]}]}]}
//
// Units. A UI root shows a virtual screen `manualHeight` units high and as wide as the screen's
// aspect gives (manualHeight × width ÷ height); one unit is screenHeight ÷ manualHeight pixels, so
// sizes written in units keep their share of the screen on every device. A root with
// `shorterSide` set measures the shorter side instead: on a portrait screen `manualHeight` units
// span the width (one unit is screenWidth ÷ manualHeight pixels), so a panel made for a landscape
// screen still fits across and a thumb-sized button stays thumb-sized. UI space has its origin at
// the bottom left, y up, like touches.
//
// Layout. Every widget has four anchors, one per edge. An anchor places its edge at `relative`
// (0..1) across the parent widget's rectangle (the root's virtual screen for a widget with no
// widget above it) plus `absolute` whole units: {"bottom": [0, 115]} puts the bottom edge 115 units
// above the parent's bottom. A sprite's aspect-ratio source then may fix one side from the other
// (free, based on width, based on height), keeping the rectangle's centre.
//
// Touches. Only active widgets (object active in the hierarchy, component enabled) under a root
// take touches, and only those that are interactive (a UIButton, UISlider or UICheckBox on the same
// object) or marked `blocksTouches` (a panel covering what lies below). A touch goes to the topmost
// such widget under it: the highest depth, and among equal depths the one later in the hierarchy.
// A touch the debug overlay took (Input::takeTouch: it began on an overlay button or window) goes
// to no widget.
// A button calls its press bindings when a touch begins on it, its release bindings when that touch
// ends, and its click bindings when it ends over the same button. A slider follows the touch that
// began on it; a check box toggles on a click. Bindings call operations by name through the
// reflection registry (OperationBinding, Reflection.h); `*Messages` name their target object and
// find it when they fire, for objects of another file.
//
// Each root lays itself out before it handles the frame's touches in its frame step, and before
// it draws in the overlay phase, so what is drawn matches the state at the end of the frame. The
// layout is retained: it is computed again only when something it depends on changed since the
// last one (the screen, the root's size fields, the hierarchy, or a widget's anchors, scale,
// enabled flag or aspect rule); widgets' fields are plain members that code sets directly, so the
// root notices a change through the anchors' epoch (every assignment of an anchor moves it on),
// the hierarchy's version and, for what is not a widget's own field (the object's scale) or is
// rarely set (a sprite's aspect rule), by comparing what each widget had at the last layout. Which widgets sit
// where in the hierarchy is walked again only when the engine's hierarchy has changed. layout()
// lays everything out at once, whatever changed.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/input/WidgetPlace.h"
#include "platform/render/Canvas.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UIRoot;
class UISprite;

// Where one edge of a widget sits: `relative` across the parent, plus `absolute` units. An anchor
// is assigned whole (w.left = {0.5f, -100}), and every assignment moves epoch() on: the UI roots
// compare it to know that some widget's edges changed since their last layout.
class Anchor {
public:
    constexpr Anchor() = default;
    constexpr Anchor(float relative, int absolute) : relative_(relative), absolute_(absolute) {}
    constexpr Anchor(const Anchor&) = default;
    Anchor& operator=(const Anchor& other) {
        relative_ = other.relative_;
        absolute_ = other.absolute_;
        ++epoch_;
        return *this;
    }
    constexpr float relative() const { return relative_; }
    constexpr int absolute() const { return absolute_; }
    constexpr bool operator==(const Anchor&) const = default;
    // Changes whenever an anchor is assigned (main thread, as the UI is).
    static std::uint64_t epoch() { return epoch_; }

private:
    float relative_ = 0;
    int absolute_ = 0;
    static inline std::uint64_t epoch_ = 0;
};

template <>
struct FieldTraits<Anchor> {
    static constexpr const char* kind = "[relative 0..1, absolute units]";
    static void read(const json::Value& v, Anchor& out, ReferenceResolver&);
    static json::Value write(const Anchor& a) {
        json::Value out = json::Value::array();
        out.push(static_cast<double>(a.relative()));
        out.push(a.absolute());
        return out;
    }
};

// Which side of a sprite follows the other.
enum class AspectRatioSource : int { Free = 0, BasedOnWidth = 1, BasedOnHeight = 2 };

template <>
struct EnumNames<AspectRatioSource> {
    static constexpr std::pair<const char*, AspectRatioSource> values[] = {
        {"Free", AspectRatioSource::Free},
        {"BasedOnWidth", AspectRatioSource::BasedOnWidth},
        {"BasedOnHeight", AspectRatioSource::BasedOnHeight}};
};

template <>
struct EnumNames<TextAlign> {
    static constexpr std::pair<const char*, TextAlign> values[] = {
        {"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}};
};

// A call of an operation on an object found by name when it fires: {"object": "Door", "operation": "Open"}.
struct MessageBinding {
    std::string object;
    std::string operation;
};

template <>
struct FieldTraits<MessageBinding> {
    static constexpr const char* kind = "{\"object\": name, \"operation\": name}";
    static void read(const json::Value& v, MessageBinding& out, ReferenceResolver&);
    static json::Value write(const MessageBinding& m) {
        json::Value out = json::Value::object();
        out.set("object", m.object);
        out.set("operation", m.operation);
        return out;
    }
};

// The rectangle every visible element has; the base of labels, sprites, textures and UI text.
class UIWidget : public Component {
public:
    int depth = 0;
    Color color{1, 1, 1, 1};
    Anchor left{0, 0};
    Anchor right{1, 0};
    Anchor bottom{0, 0};
    Anchor top{1, 0};
    bool blocksTouches = false;  // takes touches without reacting, so widgets below get none

    // The bottom and top anchors' absolute offsets, as the banner layout sets them.
    int bottomOffset() const { return bottom.absolute(); }
    int topOffset() const { return top.absolute(); }
    void setBottomOffset(int units) { bottom = {bottom.relative(), units}; }
    void setTopOffset(int units) { top = {top.relative(), units}; }

    // The rectangle of the last layout, in units of the root's virtual screen (bottom-left origin).
    const Rect& rect() const { return rect_; }
    // The root above this widget, or none.
    UIRoot* root() const;
    // Takes part in the hit test (interactive or blocking) and is active now.
    bool takesTouches() const;

    // Draws into the canvas; `toPixels` maps a rectangle in units to canvas pixels.
    void draw(Canvas& canvas, const std::function<Rect(const Rect&)>& toPixels, float unitToPixels) {
        drawIn(canvas, toPixels(rect_), unitToPixels);
    }
    // Draws into `pixels`, the laid-out rectangle in canvas pixels (what draw and the root give).
    virtual void drawIn(Canvas& canvas, const Rect& pixels, float unitToPixels);
    // Fixes the laid-out rectangle (sprites apply their aspect-ratio source here).
    virtual Rect adjust(const Rect& anchored) const { return anchored; }

    template <class C>
    static void addFields(TypeBuilder<C>& b);

private:
    friend class UIRoot;
    Rect rect_;
    Rect pixels_;  // rect_ in canvas pixels, as the same layout placed it
};

// Something that reacts to touches on the widget of its object.
class UIInteractive : public Component {
public:
    virtual void touchBegan(Vec2 /*units*/) {}
    virtual void touchMoved(Vec2 /*units*/) {}
    virtual void touchEnded(bool /*over*/) {}
    virtual bool takesTouches() const { return true; }
    UIWidget* widget() const;
};

class UIRoot : public Component {
public:
    int manualHeight = 720;
    bool shorterSide = false;  // scale by the screen's shorter side rather than its height

    // Virtual screen size in units for the current screen.
    Vec2 virtualSize() const;
    float unitToPixels() const;
    // Lays out every widget below this root (depth first, parents before children), now.
    void layout();
    // Lays out again only when something the last layout depended on has changed since.
    void refreshLayout();
    // The topmost widget that takes touches at a point in units, or none.
    UIWidget* hitTest(Vec2 units) const;
    // Widgets of the last layout, in hierarchy order (active ones only).
    const std::vector<UIWidget*>& widgets() const { return laidOut_; }
    // Converts a point in screen pixels (bottom-left origin) to units, and back.
    Vec2 toUnits(Vec2 pixels) const;
    Vec2 toPixels(Vec2 units) const;
    // Draws the widgets of the last layout into the canvas, where that layout placed them.
    void draw(Canvas& canvas) const;
    // Whether the live touch with this finger began on a widget of this root (a button, a slider,
    // a panel): such a touch is the widget's, and the scene behind should not follow it.
    bool tookTouch(int fingerId) const;

    void onFrame() override;
    void onOverlay() override;
    void onDestroyed() override;

private:
    // What a widget's rectangle is computed from besides its parent's rectangle and its anchors
    // (Anchor::epoch() tells when those changed) and its enabled flag (the hierarchy's version).
    // Kept as bits: a frame compares two words a widget.
    struct LayoutInputs {
        std::uint64_t scale = 0;   // the object's scale x and y
        std::uint64_t aspect = 0;  // a sprite's aspect ratio and its source
        bool operator==(const LayoutInputs&) const = default;
    };
    // A widget met by the walk, the entry whose rectangle is its parent's (-1: the root's virtual
    // screen), and what the last layout computed its rectangle from.
    struct Placed {
        UIWidget* widget;
        int parent;
        const UISprite* sprite;  // the widget as a sprite (its aspect rule), or none
        LayoutInputs used;
    };
    static LayoutInputs inputsOf(const Placed& p);
    bool layoutChanged() const;
    void walk(Object& object, int parent);
    void handleTouches();
    static bool holds(const Object& object, const UIInteractive* target);

    std::vector<Placed> placed_;  // the last walk, parents before children
    std::uint64_t walkedVersion_ = 0;
    bool walked_ = false;
    // The last layout's screen and root fields; laidOut_ is valid while they and every widget's
    // inputs stay the same.
    bool laid_ = false;
    bool laidActive_ = false;
    int laidScreenWidth_ = 0, laidScreenHeight_ = 0, laidManualHeight_ = 0;
    bool laidShorterSide_ = false;
    float laidUnitToPixels_ = 1;
    std::uint64_t laidAnchors_ = 0;  // Anchor::epoch() at the last layout
    std::vector<UIWidget*> laidOut_;
    struct Capture {
        int fingerId;
        UIInteractive* target;
    };
    std::vector<Capture> captures_;
    std::vector<int> taken_;  // fingers whose touch began on a widget, until it ends
};

// The engine's plain UI text: a text in a rectangle, nothing more.
class UIText : public UIWidget {
public:
    std::string text;
    int fontSize = 32;
    TextAlign alignment = TextAlign::Center;

    void drawIn(Canvas& canvas, const Rect& pixels, float unitToPixels) override;
};

// The toolkit's text label. Inline colour codes ("[ff0000]", "[-]") stay part of the text; when it
// is drawn they are taken out and the first one colours the label.
class UILabel : public UIWidget {
public:
    std::string text;
    std::string font;  // a font resource ("Fonts/font"); empty: the default font
    int fontSize = 32;
    TextAlign alignment = TextAlign::Center;
    bool wrap = false;
    // A text too long for the rectangle is drawn smaller (down to half of fontSize) so that it
    // fits: one line within the width, wrapped lines within the height. Translations differ in
    // length, so a label sized for one language keeps every other inside its panel.
    bool shrinkToFit = true;
    // A dark rim around the glyphs, in the root's units (0: none): text that sits over the scene
    // keeps its contrast against a bright sky or a dark wall.
    float outline = 0;
    // Room kept free inside the rectangle on every side, in the root's units: the text is fitted
    // and drawn in the rectangle made smaller by it, so a title never touches its panel's edge or
    // the button below it, whatever the language. Layout-affecting: it moves the text's box.
    float padding = 0;

    // Where the text goes: the laid-out rectangle less the padding (never negative).
    Rect textRect() const;

    // The text as it is shown: colour codes removed; `firstColor` gets the first code's colour.
    static std::string visibleText(std::string_view text, std::optional<Color>* firstColor = nullptr);
    void drawIn(Canvas& canvas, const Rect& pixels, float unitToPixels) override;

    template <class C>
    static void addFields(TypeBuilder<C>& b);

private:
    // The last text drawn: as written, as shown (colour codes taken out) and its first code.
    struct Shown {
        std::string source;
        std::string visible;
        std::optional<Color> code;
    };
    // The last fitting of the shown text, kept while it, the font (style_'s), the asked size,
    // the wrapping and the rectangle stay the same.
    struct Fit {
        float asked = 0;
        bool wrap = false;
        Vec2 box;
        float size = 0;
    };
    std::optional<Shown> shown_;
    std::optional<Fit> fit_;
    TextStyle style_;  // the style handed to the canvas, kept for its font's storage
};

// The largest whole-pixel size, at most style.size and no less than half of it, at which `text`
// fits a box of `box` pixels: on one line within its width, or wrapped (style.wrap) within its
// height (a single line never counts as too high).
float fittedTextSize(Canvas& canvas, std::string_view text, TextStyle style, Vec2 box);

// An image (or, without one, a filled rounded box) whose rectangle may keep its aspect ratio.
class UISprite : public UIWidget {
public:
    std::string image;  // image resource path; empty: a filled box
    float cornerRadius = 0;  // units, for the filled box
    AspectRatioSource aspectRatioSource = AspectRatioSource::Free;
    float aspectRatio = 1;  // width ÷ height kept by the aspect-ratio source
    // A busy indicator instead of the image: this many dots on a circle, brightest where the
    // object's turn about its forward axis points, so a component spinning the object spins it.
    int spinnerDots = 0;

    Rect adjust(const Rect& anchored) const override;
    void drawIn(Canvas& canvas, const Rect& pixels, float unitToPixels) override;
};

// A texture stretched over the widget, multiplied by the colour (a plain colour without one).
class UITexture : public UIWidget {
public:
    std::string texture;

    void drawIn(Canvas& canvas, const Rect& pixels, float unitToPixels) override;
};

class UIButton : public UIInteractive {
public:
    std::vector<OperationBinding> onClick, onPress, onRelease;
    std::vector<MessageBinding> clickMessages, pressMessages, releaseMessages;

    bool pressed() const { return pressed_; }
    void touchBegan(Vec2 units) override;
    void touchEnded(bool over) override;

private:
    void fire(const std::vector<OperationBinding>& bindings, const std::vector<MessageBinding>& messages);
    bool pressed_ = false;
};

// A horizontal slider: value 0..1 across its widget; the foreground widget's right edge follows it,
// and the thumb widget (a handle the finger grabs), when set, is centred on the value. The thumb
// keeps its width (right.absolute - left.absolute) and its vertical anchors; both of its
// horizontal anchors take the value as their relative part. Layout-affecting: refresh() moves
// both widgets' anchors.
class UISlider : public UIInteractive {
public:
    float value = 1;
    UIWidget* foreground = nullptr;
    UIWidget* thumb = nullptr;
    bool interactive = true;  // false: a display only (a health bar), touches pass it by
    std::vector<OperationBinding> onChange;

    // Sets the value (clamped to 0..1); the change notification runs when it differs.
    void setValue(float v);
    // Moves the foreground to the value now.
    void refresh();
    // The value a point in units stands for.
    float valueAt(Vec2 units) const;
    // The points in units of value 0 and value 1 (mid-height of the slider).
    Vec2 pointOf(float v) const;

    void onStart() override;
    bool takesTouches() const override { return interactive; }
    void touchBegan(Vec2 units) override;
    void touchMoved(Vec2 units) override;

private:
    bool dragging_ = false;
};

class UICheckBox : public UIInteractive {
public:
    bool value = true;
    Object* checkmark = nullptr;  // shown while ticked
    std::vector<OperationBinding> onChange;

    void setValue(bool v);
    void onStart() override;
    void touchEnded(bool over) override;
};

// --- Finding widgets (scripts and tests use names, not pixels) ---

// The active widget whose object is named `path`, or whose object and ancestors end with the
// names of a path such as "TemplateWidget/Settings". Several active matches are a problem too.
WidgetPlace locateWidget(std::string_view path);
UIWidget* findActiveWidget(std::string_view path, std::string* problem = nullptr);

// Whether a font resource exists: a .ttf/.otf file under the resources, or "<path>.font" naming a
// font file that exists.
bool fontResourceExists(std::string_view path);

void registerUiComponents(Registry& registry);

// --- Field lists shared with derived component types ---

template <class C>
void UIWidget::addFields(TypeBuilder<C>& b) {
    b.field("depth", static_cast<int C::*>(&UIWidget::depth), "Drawing and touch order among siblings: higher is in front")
        .field("color", static_cast<Color C::*>(&UIWidget::color), "Tint of the widget, RGBA 0..1")
        .field("left", static_cast<Anchor C::*>(&UIWidget::left), "Left edge: [fraction across the parent, offset in UI units]")
        .field("right", static_cast<Anchor C::*>(&UIWidget::right), "Right edge: [fraction across the parent, offset in UI units]")
        .field("bottom", static_cast<Anchor C::*>(&UIWidget::bottom), "Bottom edge: [fraction up the parent, offset in UI units]")
        .field("top", static_cast<Anchor C::*>(&UIWidget::top), "Top edge: [fraction up the parent, offset in UI units]")
        .field("blocksTouches", static_cast<bool C::*>(&UIWidget::blocksTouches), "Takes touches without reacting, so widgets below it get none (a covering panel)");
}

template <class C>
void UILabel::addFields(TypeBuilder<C>& b) {
    UIWidget::addFields(b);
    b.field("text", static_cast<std::string C::*>(&UILabel::text), "The text shown; inline colour codes like \"[ff0000]\" colour it")
        .field("font", static_cast<std::string C::*>(&UILabel::font), "Font resource path (\"Fonts/font\"); empty: the default font")
        .field("fontSize", static_cast<int C::*>(&UILabel::fontSize), engine::Limit{1000}, "Font size in UI units; a long text is drawn smaller, down to half of this, to fit")
        .field("alignment", static_cast<TextAlign C::*>(&UILabel::alignment), "Horizontal alignment of the text in its rectangle")
        .field("wrap", static_cast<bool C::*>(&UILabel::wrap), "Wrap the text onto several lines within the rectangle's width")
        .field("shrinkToFit", static_cast<bool C::*>(&UILabel::shrinkToFit), "Draw a text that does not fit smaller, down to half the font size")
        .field("outline", static_cast<float C::*>(&UILabel::outline), "Width of a dark rim around the glyphs in UI units, for contrast over the scene (0: none)")
        .field("padding", static_cast<float C::*>(&UILabel::padding), "Room kept free inside the rectangle on every side, in UI units: the text fits and is drawn within the rest");
}

}  // namespace engine
