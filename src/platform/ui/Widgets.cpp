/*
 * Lays out, draws and drives a tree of anchored rectangles. A root flattens the objects below it
 * into a list with parents before children, then turns anchors into rectangles in units and in
 * pixels; drawing and hit-testing both use the widgets of that pass. On a frame with touches the
 * layout is refreshed first, and a finger stays bound to the component that took it when it went
 * down. The overlay pass refreshes again before drawing. Unit rectangles count y upwards from the
 * bottom, while the pixel rectangles given to the canvas count it downwards from the top.
 */
#include "platform/ui/Widgets.h"

#include "platform/render/RenderComponents.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {

namespace {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A destroyed component counts as inactive whatever its enabled flag says, so callers need no
// second test.
bool isActive(const Component& c) { return !c.isDestroyed() && c.isActiveAndEnabled(); }

// Gives -1 for a character that is not a hex digit; colourCodeAt relies on the sign to reject a
// code.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "[rrggbb]" or "[rrggbbaa]" at `at`; its length, or 0.
std::size_t colourCodeAt(std::string_view text, std::size_t at, Color* colour) {
    // The place of the closing bracket decides the length, so the two forms cannot both match.
    // "[ff8000]" has it at offset 7: the channels become 1, 128/255 and 0, alpha keeps its initial
    // 1, and the result is 8, brackets included.
    for (std::size_t digits : {6u, 8u}) {
        // Tests that the bracket's index is inside the text before reading it, which also covers
        // the digits in front of it.
        if (at + digits + 1 >= text.size() || text[at + digits + 1] != ']') continue;
        float channels[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < digits / 2 && ok; ++i) {
            int hi = hexDigit(text[at + 1 + 2 * i]), lo = hexDigit(text[at + 2 + 2 * i]);
            ok = hi >= 0 && lo >= 0;
            if (ok) channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) continue;
        if (colour) *colour = {channels[0], channels[1], channels[2], channels[3]};
        return digits + 2;
    }
    return 0;
}

}  // namespace

// Reads [relative, absolute]: [0.5, -20] is the middle of the parent's side less 20 units. `out`
// is assigned last, so an element that throws leaves it as it was.
void FieldTraits<Anchor>::read(const json::Value& v, Anchor& out, ReferenceResolver& refs) {
    if (!v.isArray() || v.size() != 2) detail::wrongKind(kind, v);
    const float relative = detail::readFloat(v.items()[0]);
    int absolute = 0;
    FieldTraits<int>::read(v.items()[1], absolute, refs);
    out = Anchor{relative, absolute};
}

// Both names are required and an unknown key is an error, so a misspelt key is reported instead of
// ignored. The binding is built in a local and moved out at the end; a failed read leaves `out`
// unchanged.
void FieldTraits<MessageBinding>::read(const json::Value& v, MessageBinding& out, ReferenceResolver&) {
    if (!v.isObject()) detail::wrongKind(kind, v);
    MessageBinding m;
    for (const auto& [key, value] : v.members()) {
        if (key != "object" && key != "operation") throw FieldError("unknown key " + inQuotes(key) + " (expected object, operation)");
        // The key has been checked above, so anything but "object" is "operation" in the choice
        // that follows.
        if (!value.isString() || value.asString().empty()) throw FieldError(inQuotes(key) + ": expected a name");
        (key == "object" ? m.object : m.operation) = value.asString();
    }
    if (m.object.empty()) throw FieldError("missing \"object\"");
    if (m.operation.empty()) throw FieldError("missing \"operation\"");
    out = std::move(m);
}

// --- UIWidget ---

UIRoot* UIWidget::root() const {
    // The search starts at the widget's own object and the nearest root wins, so a widget under a
    // nested root belongs to that one. Null when no root lies above.
    for (Object* o = &object(); o; o = o->parent())
        if (auto* r = o->getComponent<UIRoot>()) return r;
    return nullptr;
}

// A widget stops touches either by blocksTouches alone, with nothing to react to them, or through
// an active interactive component on the same object that accepts them.
bool UIWidget::takesTouches() const {
    if (!isActive(*this)) return false;
    if (blocksTouches) return true;
    for (const auto& c : object().components())
        if (auto* i = dynamic_cast<UIInteractive*>(c.get()); i && isActive(*i) && i->takesTouches()) return true;
    return false;
}

// A plain widget is just a rectangle for others to be anchored in, so it draws nothing.
void UIWidget::drawIn(Canvas&, const Rect&, float) {}

UIWidget* UIInteractive::widget() const { return object().getComponent<UIWidget>(); }

// --- UIRoot ---

Vec2 UIRoot::virtualSize() const {
    // The side that is measured gets manualHeight units and the other follows the screen's shape.
    // With manualHeight 720 on a 1080x1920 screen, shorterSide gives 720x1280 units; without it
    // the result is 405x720. A height of zero or less counts as 1, which keeps unitToPixels() from
    // dividing by zero.
    const Device& d = device();
    const float units = static_cast<float>(std::max(1, manualHeight));
    const float w = static_cast<float>(d.screenWidth()), h = static_cast<float>(d.screenHeight());
    if (shorterSide && w < h) return {units, units * h / w};
    return {units * w / h, units};
}

// One factor serves both axes, so it must measure the same side as virtualSize() does. In the
// 1080x1920 example with shorterSide it is 1080 / 720 = 1.5.
float UIRoot::unitToPixels() const {
    const Device& d = device();
    const int side = shorterSide ? std::min(d.screenWidth(), d.screenHeight()) : d.screenHeight();
    return static_cast<float>(side) / static_cast<float>(std::max(1, manualHeight));
}

// Just a change of scale: y keeps its direction here, unlike in the pixel rectangles that layout()
// makes for drawing.
Vec2 UIRoot::toUnits(Vec2 pixels) const { return pixels * (1.0f / unitToPixels()); }
Vec2 UIRoot::toPixels(Vec2 units) const { return units * unitToPixels(); }

namespace {
// Two 32-bit values as one word (a change of either shows, -0 and 0 count as a change).
template <class A, class B>
std::uint64_t bitsOf(const A& a, const B& b) {
    // Compares bits instead of float values, so a NaN equals itself and does not force a new
    // layout on each call. memcpy is the defined way to read a float's bits.
    static_assert(sizeof(A) == 4 && sizeof(B) == 4);
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return std::uint64_t{x} << 32 | y;
}
}  // namespace

// Collects the per-widget values that layout() depends on and that neither the anchor epoch nor
// the hierarchy version is relied on to report. A widget that is not a sprite keeps aspect 0.
// Another such input to the layout has to be added here, or a change to it goes unnoticed.
inline UIRoot::LayoutInputs UIRoot::inputsOf(const Placed& p) {
    const Vec3& scale = p.widget->object().transform().localScale;
    LayoutInputs in{bitsOf(scale.x, scale.y), 0};
    if (p.sprite) in.aspect = bitsOf(p.sprite->aspectRatio, p.sprite->aspectRatioSource);
    return in;
}

// Goes from cheap to costly: screen and root settings, the anchor epoch shared by all roots, the
// active state, and last a pass over the widgets.
bool UIRoot::layoutChanged() const {
    const Device& d = device();
    if (!laid_ || laidScreenWidth_ != d.screenWidth() || laidScreenHeight_ != d.screenHeight() ||
        laidManualHeight_ != manualHeight || laidShorterSide_ != shorterSide || laidAnchors_ != Anchor::epoch())
        return true;
    const bool active = object().activeInHierarchy();
    if (active != laidActive_) return true;
    // The layout of an inactive root is an empty list, so there is nothing further to compare.
    if (!active) return false;
    // placed_ holds plain pointers from the last walk, so the version must be compared before the
    // loop below follows them.
    if (!walked_ || walkedVersion_ != engine().hierarchyVersion()) return true;
    for (const Placed& p : placed_)
        if (!(inputsOf(p) == p.used)) return true;
    return false;
}

void UIRoot::refreshLayout() {
    if (layoutChanged()) layout();
}

void UIRoot::layout() {
    // Emptied before the early return below, so a root that went inactive draws nothing and is hit
    // by nothing.
    laidOut_.clear();
    const Device& d = device();
    // From here to laidActive_ the values that layoutChanged() compares are recorded. They are
    // stored even for an inactive root, which would otherwise be laid out again on each refresh.
    laid_ = true;
    laidScreenWidth_ = d.screenWidth();
    laidScreenHeight_ = d.screenHeight();
    laidManualHeight_ = manualHeight;
    laidShorterSide_ = shorterSide;
    laidAnchors_ = Anchor::epoch();
    laidActive_ = object().activeInHierarchy();
    const Vec2 size = virtualSize();
    const float toPixels = laidUnitToPixels_ = unitToPixels();
    const float screenH = static_cast<float>(laidScreenHeight_);
    if (!laidActive_) return;
    const std::uint64_t version = engine().hierarchyVersion();
    // The walk is repeated when the hierarchy has changed; a moved anchor or a resized screen
    // reuses the list and recomputes the rectangles.
    if (!walked_ || walkedVersion_ != version) {
        placed_.clear();
        walk(object(), -1);
        walked_ = true;
        walkedVersion_ = version;
    }
    const Rect screen{0, 0, size.x, size.y};
    for (Placed& p : placed_) {
        // The walk puts a parent before its children, so its rect_ already belongs to this pass.
        // That rectangle includes the parent's scale, so children shrink and grow with it. A
        // negative index means the whole virtual screen.
        const Rect& parentRect = p.parent < 0 ? screen : placed_[static_cast<std::size_t>(p.parent)].widget->rect_;
        UIWidget* w = p.widget;
        p.used = inputsOf(p);
        const Vec3& scale = w->object().transform().localScale;
        // An edge is a fraction of the parent's side plus an offset in units: with the parent at x
        // 100 and 400 wide, a left anchor of 0.5 and -20 lands at 100 + 200 - 20 = 280.
        const float x0 = parentRect.x + parentRect.w * w->left.relative() + static_cast<float>(w->left.absolute());
        const float x1 = parentRect.x + parentRect.w * w->right.relative() + static_cast<float>(w->right.absolute());
        const float y0 = parentRect.y + parentRect.h * w->bottom.relative() + static_cast<float>(w->bottom.absolute());
        const float y1 = parentRect.y + parentRect.h * w->top.relative() + static_cast<float>(w->top.absolute());
        Rect r = w->adjust(Rect{x0, y0, x1 - x0, y1 - y0});
        // The object's scale shrinks or grows the widget about its centre (a pressed look).
        if (scale.x != 1 || scale.y != 1) {
            // A widget 100 wide at x 50 with scale 0.9 keeps its centre at 100 and becomes 90 wide
            // at x 55. This comes after adjust(), so the aspect ratio is settled on the unscaled
            // size.
            const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
            r = {cx - r.w * scale.x / 2, cy - r.h * scale.y / 2, r.w * scale.x, r.h * scale.y};
        }
        w->rect_ = r;
        // The canvas counts y from the top, so the widget's upper edge becomes its y. On a screen
        // 1080 pixels high at 1.5 pixels a unit, y 20 and height 40 give 1080 - 60 * 1.5 = 990,
        // with a height of 60.
        w->pixels_ = {r.x * toPixels, screenH - (r.y + r.h) * toPixels, r.w * toPixels, r.h * toPixels};
        // The walk went only through active objects, so the widget's own flag decides.
        if (w->enabled()) laidOut_.push_back(w);
    }
}

// Finds the widgets below the root, depth first: an object's widget (its first) is laid out in
// the rectangle of the nearest widget above it. Inactive and removed objects are left out with
// everything under them, and so is a nested root (it lays itself out).
void UIRoot::walk(Object& o, int parent) {
    if (UIWidget* w = o.getComponent<UIWidget>()) {
        // The parent is kept as an index because placed_ may move its elements as it grows.
        placed_.push_back({w, parent, dynamic_cast<const UISprite*>(w), {}});
        // The subtree is laid out in the entry just added. An object without a widget skips this
        // and passes its own parent's index down.
        parent = static_cast<int>(placed_.size()) - 1;
    }
    for (Object* child : o.children()) {
        if (!child->activeSelf() || child->isDestroyed()) continue;
        if (child->getComponent<UIRoot>()) continue;
        walk(*child, parent);
    }
}

UIWidget* UIRoot::hitTest(Vec2 p) const {
    // A widget that does not take touches is passed over, so the touch reaches whatever lies
    // beneath it. Depth decides between the rest, and null means the touch is free for others.
    UIWidget* best = nullptr;
    for (UIWidget* w : laidOut_) {
        // Edges count as inside, so a touch at a slider's end still reaches it.
        const Rect& r = w->rect();
        // Slack in UI units for the rounding of a position that was converted from pixels.
        constexpr float e = 1e-3f;
        if (p.x < r.x - e || p.x > r.x + r.w + e || p.y < r.y - e || p.y > r.y + r.h + e || !w->takesTouches()) continue;
        if (!best || w->depth >= best->depth) best = w;  // later in the hierarchy wins a tie
    }
    return best;
}

void UIRoot::handleTouches() {
    Input& in = input();
    for (const Touch& t : in.touches()) {
        // A capture ties a finger to the component that got its touchBegan; later phases go there
        // even when the finger has left the widget.
        auto it = std::find_if(captures_.begin(), captures_.end(), [&](const Capture& c) { return c.fingerId == t.fingerId; });
        const Vec2 p = toUnits(t.position);
        // A finger counts as taken from its beginning until the frame in which it ends. Clearing
        // on Began as well drops an id left over from an earlier touch.
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            std::erase(taken_, t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (it != captures_.end()) captures_.erase(it);
            if (in.touchTaken(t.fingerId)) continue;  // the debug overlay's, over the UI
            UIWidget* hit = hitTest(p);
            if (!hit) continue;
            // Marked before looking for a component, so a widget that merely blocks touches also
            // keeps the finger from counting as free.
            taken_.push_back(t.fingerId);
            for (const auto& c : hit->object().components()) {
                auto* target = dynamic_cast<UIInteractive*>(c.get());
                if (!target || !isActive(*target) || !target->takesTouches()) continue;
                // The first component that accepts the touch gets it alone. The capture is stored
                // before the call, and the loop ends right after it, because touchBegan can run
                // operations that change the components being iterated.
                captures_.push_back({t.fingerId, target});
                target->touchBegan(p);
                break;
            }
            continue;
        }
        if (it == captures_.end()) continue;
        UIInteractive* target = it->target;
        // The target is a plain pointer that may have been removed since the last frame, so it
        // must be looked up in the hierarchy before it is used.
        if (!holds(object(), target)) {  // removed while held: nothing left to release
            captures_.erase(it);
            continue;
        }
        if (t.phase == TouchPhase::Moved) {
            target->touchMoved(p);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Erased before touchEnded(), whose operations may change captures_ and invalidate the
            // iterator; `target` was copied out earlier.
            captures_.erase(it);
            bool over = false;
            // The release counts as over the target if the topmost widget there is on the target's
            // own object, so one covering it prevents a click. A cancelled touch is never over,
            // yet still gets touchEnded() so that the pressed state is cleared.
            if (t.phase == TouchPhase::Ended && isActive(*target)) {
                UIWidget* hit = hitTest(p);
                over = hit && &hit->object() == &target->object();
            }
            target->touchEnded(over);
        }
    }
}

// Whether a component still lives in this hierarchy (a held widget may be removed meanwhile).
bool UIRoot::holds(const Object& o, const UIInteractive* target) {
    // Compares addresses and asks the component found in the tree, never `target` itself, which
    // may point to freed memory.
    for (const auto& c : o.components())
        if (c.get() == target) return !c->isDestroyed();
    for (const Object* child : o.children())
        if (holds(*child, target)) return true;
    return false;
}

// Refreshed before the touches are handled, so they are tested against where the widgets are now
// and not where they were last drawn.
void UIRoot::onFrame() {
    if (input().touches().empty()) return;  // nothing to hit-test
    refreshLayout();
    handleTouches();
}

// Touch operations and other components may have moved something since onFrame(). If nothing
// changed, the second refresh costs no more than the comparison.
void UIRoot::onOverlay() {
    refreshLayout();
    draw(canvas());
}

void UIRoot::onDestroyed() {
    // Captures point at components that may go away with the hierarchy, so none may outlive the
    // root's own removal.
    captures_.clear();
    taken_.clear();
}

bool UIRoot::tookTouch(int fingerId) const { return std::find(taken_.begin(), taken_.end(), fingerId) != taken_.end(); }

void UIRoot::draw(Canvas& c) const {
    // Uses the factor stored by layout(), so text sizes and pixel rectangles come from the same
    // screen size.
    for (UIWidget* w : laidOut_) w->drawIn(c, w->pixels_, laidUnitToPixels_);
}

// --- Drawn widgets ---

void UIText::drawIn(Canvas& c, const Rect& px, float s) {
    if (text.empty()) return;
    c.text(px, text, TextStyle{.font = "", .size = static_cast<float>(fontSize) * s, .color = color, .align = alignment, .wrap = false}, depth);
}

// Removes colour codes and "[-]" and reports the first colour; later codes are dropped without
// effect. "[ff0000]Hi[-]" gives "Hi" and red, while a bracket that opens neither form, as in
// "[play]", stays in the text.
std::string UILabel::visibleText(std::string_view text, std::optional<Color>* firstColor) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            Color colour;
            if (std::size_t n = colourCodeAt(text, i, &colour)) {
                if (firstColor && !*firstColor) *firstColor = colour;
                i += n;
                continue;
            }
            if (text.substr(i, 3) == "[-]") {
                i += 3;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

void UILabel::drawIn(Canvas& c, const Rect& px, float s) {
    // The text as shown, and the fitting, are kept while the text stays the same: a frame that
    // changes nothing compares the text once and copies nothing.
    if (!shown_ || shown_->source != text) {
        std::optional<Color> code;
        std::string visible = text.find('[') != std::string::npos ? visibleText(text, &code) : text;
        shown_ = Shown{text, std::move(visible), code};
        // The fitted size was measured for the old text, so it goes with it.
        fit_.reset();
    }
    const std::string& shown = shown_->visible;
    if (shown.empty()) return;
    // The code's colour is multiplied by the widget's, alpha included, so fading or tinting the
    // widget still works on coloured text.
    Color tint = color;
    if (const std::optional<Color>& code = shown_->code)
        tint = {code->r * color.r, code->g * color.g, code->b * color.b, code->a * color.a};
    TextStyle& style = style_;
    // Fit does not record the font, so a change of font has to discard the kept size here.
    if (style.font != font) {
        style.font = font;
        fit_.reset();
    }
    // Set back to the full size on each draw, since the fitting below overwrites it. The
    // comparison with fit_->asked needs the unshrunk value.
    style.size = static_cast<float>(fontSize) * s;
    style.color = tint;
    style.align = alignment;
    style.wrap = wrap;
    style.outline = outline * s;
    // The text is fitted and drawn inside the rectangle less its padding (textRect(), in pixels).
    const float padX = std::min(std::max(0.0f, padding) * s, px.w / 2);
    // Padding is capped at half the side, so the inner box can become empty but not negative: 15
    // pixels of padding in a height of 20 count as 10 and leave 0.
    const float padY = std::min(std::max(0.0f, padding) * s, px.h / 2);
    const Rect inner{px.x + padX, px.y + padY, px.w - 2 * padX, px.h - 2 * padY};
    if (shrinkToFit) {
        const Vec2 box{inner.w, inner.h};
        const bool same = fit_ && fit_->asked == style.size && fit_->wrap == style.wrap && fit_->box.x == box.x &&
                          fit_->box.y == box.y;
        // Measuring text is repeated when the size asked for, the wrapping or the box differs from
        // the kept fit; otherwise the stored size is used again.
        if (!same) fit_ = Fit{style.size, style.wrap, box, fittedTextSize(c, shown, style, box)};
        style.size = fit_->size;
    }
    c.text(inner, shown, style, depth);
}

// The same padding rule as in drawIn(), in units instead of pixels; the two have to agree for this
// to be where the text is drawn.
Rect UILabel::textRect() const {
    const Rect& r = rect();
    const float px = std::max(0.0f, std::min(padding, r.w / 2)), py = std::max(0.0f, std::min(padding, r.h / 2));
    return {r.x + px, r.y + py, r.w - 2 * px, r.h - 2 * py};
}

// Measures and shrinks until the text fits, down to half the size asked for (40 stops at 20) and
// not below 1. At that limit, or after 16 steps, the size is returned even if the text is still
// too large.
float fittedTextSize(Canvas& c, std::string_view text, TextStyle style, Vec2 box) {
    const float least = std::max(1.0f, std::floor(style.size / 2));
    for (int step = 0; step < 16; ++step) {
        const Vec2 m = c.measureText(text, style, style.wrap ? box.x : 0);
        // Wrapped text is judged by height alone, and a box lower than the font size counts as
        // that high, so a single line is not shrunk for it. Half a pixel is allowed for rounding.
        const bool fits = style.wrap ? m.y <= std::max(box.y, style.size) + 0.5f : m.x <= box.x + 0.5f;
        if (fits || style.size <= least || m.x <= 0 || m.y <= 0) return style.size;
        // Width grows with the size; wrapped height with about its square (more lines, each taller).
        const float ratio = style.wrap ? std::sqrt(box.y / m.y) : box.x / m.x;
        style.size = std::max(least, std::min(std::floor(style.size) - 1, std::floor(style.size * ratio)));
    }
    return style.size;
}

// Keeps one side and derives the other around the same centre, which may reach outside the
// anchors: 200 wide and 60 high with ratio 2, based on width, becomes 100 high and starts 20
// lower. A ratio of zero or less leaves the rectangle alone.
Rect UISprite::adjust(const Rect& r) const {
    if (aspectRatio <= 0) return r;
    if (aspectRatioSource == AspectRatioSource::BasedOnWidth) {
        const float h = r.w / aspectRatio;
        return {r.x, r.y + (r.h - h) / 2, r.w, h};
    }
    if (aspectRatioSource == AspectRatioSource::BasedOnHeight) {
        const float w = r.h * aspectRatio;
        return {r.x + (r.w - w) / 2, r.y, w, r.h};
    }
    return r;
}

void UISprite::drawIn(Canvas& c, const Rect& px, float s) {
    if (color.a <= 0) return;
    if (spinnerDots > 0) {
        const Rect& r = px;
        const float size = std::min(r.w, r.h);
        const float radius = size * 0.38f, dot = size * 0.17f;
        // The object's z rotation turns the ring, so animating the transform is what makes it
        // spin. At 0 the first dot is at the top, at 90 on the right.
        const float head = object().transform().eulerAngles().z;  // degrees
        for (int i = 0; i < spinnerDots; ++i) {
            const float step = 360.0f / static_cast<float>(spinnerDots);
            // The following dots lie behind the head by equal steps, 45 degrees for 8 dots. Sine
            // for x and minus cosine for y run clockwise from the top, as y grows downwards here.
            const float angle = (head - step * static_cast<float>(i)) * 3.14159265f / 180.0f;
            const float cx = r.x + r.w / 2 + radius * std::sin(angle), cy = r.y + r.h / 2 - radius * std::cos(angle);
            const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(spinnerDots);
            // Opacity falls along the tail: with 8 dots the head has the full alpha and the last
            // one 0.15 + 0.85 * 0.125, about 0.26 of it.
            c.fillRect({cx - dot / 2, cy - dot / 2, dot, dot}, {color.r, color.g, color.b, color.a * (0.15f + 0.85f * fade)}, depth, dot / 2);
        }
        return;
    }
    if (image.empty())
        c.fillRect(px, color, depth, cornerRadius * s);
    else
        c.image(px, image, color, depth);
}

void UITexture::drawIn(Canvas& c, const Rect& px, float) {
    if (color.a <= 0) return;
    if (texture.empty())
        c.fillRect(px, color, depth);
    else
        c.image(px, texture, color, depth);
}

// --- Interactive ---

void UIButton::fire(const std::vector<OperationBinding>& bindings, const std::vector<MessageBinding>& messages) {
    // Direct bindings run before the messages to objects found by name, both in list order.
    for (const OperationBinding& b : bindings) engine().invoke(b);
    for (const MessageBinding& m : messages) engine().sendMessage(m.object, m.operation);
}

void UIButton::touchBegan(Vec2) {
    pressed_ = true;
    fire(onPress, pressMessages);
}

// The release operations run even when the touch was cancelled or ended elsewhere. They may
// disable the button, so its state is checked again before the click is sent.
void UIButton::touchEnded(bool over) {
    pressed_ = false;
    fire(onRelease, releaseMessages);
    if (over && isActive(*this)) fire(onClick, clickMessages);
}

// Clamps first, so dragging past an end repeats the same value and stops here without calling
// onChange again. The bar and thumb are moved before the operations run, which therefore see them
// in place.
void UISlider::setValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value) return;
    value = v;
    refresh();
    for (const OperationBinding& b : onChange) engine().invoke(b);
}

void UISlider::refresh() {
    if (foreground) foreground->right = Anchor{value, 0};
    if (thumb) {
        // The width comes from the thumb's current offsets and is split so that no unit is lost to
        // integer division: 25 becomes -12 and 13, again 25 wide at the next refresh.
        const int width = thumb->right.absolute() - thumb->left.absolute();
        thumb->left = Anchor{value, -width / 2};
        thumb->right = Anchor{value, width - width / 2};
    }
}

float UISlider::valueAt(Vec2 p) const {
    const UIWidget* w = widget();
    // Without a widget, or with one of no width, there is nothing to divide by and the slider
    // keeps its value.
    if (!w || w->rect().w <= 0) return value;
    const float v = std::clamp((p.x - w->rect().x) / w->rect().w, 0.0f, 1.0f);
    // A touch at an end means that end, also after a round trip through pixels.
    if (v < 1e-4f) return 0.0f;
    if (v > 1.0f - 1e-4f) return 1.0f;
    return v;
}

// The reverse of valueAt(), at half the widget's height: x 100, width 200 and v 0.25 give x 150.
// Depends on a current layout.
Vec2 UISlider::pointOf(float v) const {
    const UIWidget* w = widget();
    if (!w) return {};
    return {w->rect().x + w->rect().w * v, w->rect().y + w->rect().h / 2};
}

// Puts the bar and thumb at the initial value without calling onChange, since nothing has changed
// yet.
void UISlider::onStart() { refresh(); }

void UISlider::touchBegan(Vec2 p) {
    dragging_ = true;
    setValue(valueAt(p));
}

void UISlider::touchMoved(Vec2 p) {
    if (dragging_) setValue(valueAt(p));
}

// The checkmark is set before the comparison, so setting the value it already has still brings the
// mark in line, without running the operations.
void UICheckBox::setValue(bool v) {
    if (checkmark) checkmark->setActive(v);
    if (v == value) return;
    value = v;
    for (const OperationBinding& b : onChange) engine().invoke(b);
}

void UICheckBox::onStart() {
    if (checkmark) checkmark->setActive(value);
}

void UICheckBox::touchEnded(bool over) {
    if (over) setValue(!value);
}

// --- Finding widgets ---

namespace {

// Compares names from the last one upwards, so a path may begin anywhere in the tree: "Menu/Play"
// fits any "Play" directly under a "Menu". A path with more names than there are ancestors fails
// when `at` runs out.
bool pathMatches(const Object& o, std::string_view path) {
    const Object* at = &o;
    while (!path.empty()) {
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!at || at->name() != last) return false;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        at = at->parent();
    }
    return true;
}

}  // namespace

// Gives a widget only if exactly one matches; an ambiguous name is refused, with the count in
// `problem`. Widgets outside a root are left out because they have no place on the screen.
// `problem` may be null and is not written on success.
UIWidget* findActiveWidget(std::string_view path, std::string* problem) {
    Engine* e = Engine::currentOrNull();
    UIWidget* found = nullptr;
    int matches = 0;
    if (e && !path.empty()) {
        for (UIWidget* w : e->findComponents<UIWidget>()) {
            if (!pathMatches(w->object(), path) || !w->root()) continue;
            if (!found) found = w;
            ++matches;
        }
    }
    if (problem) {
        if (!found)
            *problem = "no active widget named " + inQuotes(path);
        else if (matches > 1)
            *problem = std::to_string(matches) + " active widgets are named " + inQuotes(path) + "; give a path such as \"Parent/" +
                       std::string(path) + "\"";
    }
    return matches == 1 ? found : nullptr;
}

WidgetPlace locateWidget(std::string_view path) {
    WidgetPlace place;
    UIWidget* w = findActiveWidget(path, &place.problem);
    if (!w) return place;
    place.problem.clear();
    UIRoot* root = w->root();
    // Lays out unconditionally, so the rectangle read next is current even between frames. The
    // places returned are in screen pixels with y from the bottom, the form in which
    // handleTouches() takes positions.
    root->layout();
    const Rect& r = w->rect();
    place.centre = root->toPixels({r.x + r.w / 2, r.y + r.h / 2});
    if (auto* slider = w->object().getComponent<UISlider>()) {
        place.slider = true;
        place.value = slider->value;
        // The pixel positions of values 0 and 1; a point between them in proportion is where a
        // touch sets that value.
        place.valueStart = root->toPixels(slider->pointOf(0));
        place.valueEnd = root->toPixels(slider->pointOf(1));
    }
    return place;
}

// A font is either found directly or through a small text file beside the resources: for
// "Font/main", the first line of "Font/main.font" names the real file. Line-end and space
// characters are trimmed from it, and an engine Exception on the way counts as not found.
bool fontResourceExists(std::string_view path) {
    try {
        const Resources& res = resources();
        if (res.findFile(path, ResourceKind::Font)) return true;
        if (res.root().empty()) return false;
        const std::filesystem::path pointer = std::filesystem::path(res.root()) / (std::string(path) + ".font");
        std::ifstream in(pointer);
        std::string target;
        if (!in || !std::getline(in, target)) return false;
        while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) target.pop_back();
        return !target.empty() && std::filesystem::is_regular_file(target);
    } catch (const Exception&) {
        return false;
    }
}

void registerUiComponents(Registry& r) {
    r.add<UIRoot>("UIRoot", "The root of a UI: a virtual screen that scales to the real one").field("manualHeight", &UIRoot::manualHeight, engine::Limit{100000}, "Height of the virtual screen in UI units; widgets are laid out in these units").field("shorterSide", &UIRoot::shorterSide, "Measure the screen's shorter side instead of its height, so portrait screens fit a landscape layout");
    {
        // The builder goes through UIWidget::addFields, as those of UIText, UISprite and UITexture
        // do, so the shared fields are described once. Buttons, sliders and check boxes do without
        // it: they are components beside a widget.
        auto b = r.add<UIWidget>("UIWidget", "A rectangle placed by four anchors: the base of every visible UI element");
        UIWidget::addFields(b);
    }
    {
        auto b = r.add<UIText>("UIText", "The engine's plain UI text");
        UIWidget::addFields(b);
        b.field("text", &UIText::text, "The text shown; a bracketed key such as \"[play]\" is localized").field("fontSize", &UIText::fontSize, engine::Limit{1000}, "Font size in UI units").field("alignment", &UIText::alignment, "Horizontal alignment of the text in its rectangle");
    }
    {
        auto b = r.add<UILabel>("UILabel", "A text label of the UI toolkit");
        UILabel::addFields(b);
    }
    {
        auto b = r.add<UISprite>("UISprite", "An image, or a filled rounded box, that may keep its aspect ratio");
        UIWidget::addFields(b);
        b.field("image", &UISprite::image, "Image resource path (\"Image/button\"); empty: a filled rounded box in the widget's colour")
            .field("cornerRadius", &UISprite::cornerRadius, "Corner radius of the filled box, in UI units")
            .field("aspectRatioSource", &UISprite::aspectRatioSource, "Which side follows the other to keep aspectRatio: Free keeps none")
            .field("aspectRatio", &UISprite::aspectRatio, "Width divided by height, kept when aspectRatioSource is not Free")
            .field("spinnerDots", &UISprite::spinnerDots, engine::Limit{1000}, "Draw a busy indicator of this many dots instead of the image (0: the image)")
            .advise([](const UISprite& w, std::vector<CheckError>& out) { adviseImage(w.image, "image", out); });
    }
    {
        auto b = r.add<UITexture>("UITexture", "An image stretched over the widget");
        UIWidget::addFields(b);
        b.field("texture", &UITexture::texture, "Image resource path drawn stretched over the widget, tinted by its colour")
            .advise([](const UITexture& w, std::vector<CheckError>& out) { adviseImage(w.texture, "texture", out); });
    }
    r.add<UIButton>("UIButton", "Makes its widget a button that calls operations when touched")
        .field("onClick", &UIButton::onClick, "Operations called when a touch that began on the button ends on it")
        .field("onPress", &UIButton::onPress, "Operations called when a touch goes down on the button")
        .field("onRelease", &UIButton::onRelease, "Operations called when the touch on the button ends, wherever it ends")
        .field("clickMessages", &UIButton::clickMessages, "Operations called on objects found by name when the button is clicked")
        .field("pressMessages", &UIButton::pressMessages, "Operations called on objects found by name when the button is pressed")
        .field("releaseMessages", &UIButton::releaseMessages, "Operations called on objects found by name when the button is released");
    r.add<UISlider>("UISlider", "A horizontal slider with a value 0..1")
        .field("value", &UISlider::value, "Position of the slider, 0 (left) to 1 (right)")
        .field("foreground", &UISlider::foreground, "The widget whose right edge follows the value (the filled part of a bar)")
        .field("thumb", &UISlider::thumb, "The handle centred on the value (optional); it keeps its width in UI units")
        .field("interactive", &UISlider::interactive, "False makes it a display only (a health bar): touches pass it by")
        .field("onChange", &UISlider::onChange, "Operations called whenever the value changes");
    r.add<UICheckBox>("UICheckBox", "A check box that shows its checkmark while ticked")
        .field("value", &UICheckBox::value, "Ticked or not")
        .field("checkmark", &UICheckBox::checkmark, "The object shown while the box is ticked")
        .field("onChange", &UICheckBox::onChange, "Operations called when the box is ticked or cleared");
}

}  // namespace engine
