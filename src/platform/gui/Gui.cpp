// The GUI on Dear ImGui. ImGui gives the frame, windows, ids, hovering, pressing, scrolling and
// the draw lists; the widgets themselves are drawn here, so that each can take a font size and a
// rectangle in screen pixels.
//
// Every widget that is not inside one of our windows goes into one full-screen window without
// background or decoration that stays behind all others ("the screen"), so that widgets of several
// components share it and our windows lie over them.

#include "platform/gui/Gui.h"

#include "platform/gui/GlyphMetrics.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/render/Images.h"

#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <map>

namespace engine::gui {

// ---- images -------------------------------------------------------------------------------------

bool Image::loadImage(std::string_view encoded) {
    // The decoder throws before any member is assigned, so an image that fails to load keeps the
    // pixels and size it had, with the reason in error_. An exception of a type other than
    // Exception goes on to the caller.
    try {
        ImagePixels decoded = decodeImage(encoded, "the image");
        // Each load allocates a new buffer instead of overwriting the old one, so whoever still
        // shares the previous pointer goes on seeing the previous pixels.
        pixels_ = std::make_shared<std::vector<std::uint8_t>>(std::move(decoded.rgba));
        width_ = decoded.width;
        height_ = decoded.height;
        error_.clear();
        return true;
    } catch (const Exception& e) {
        error_ = e.what();
        return false;
    }
}

// ---- frame records ------------------------------------------------------------------------------

const DrawnWidget* Frame::find(std::string_view text, std::optional<DrawnWidget::Kind> kind) const {
    // Widgets are tried in the order they were recorded and the text must match exactly, so of
    // several equal ones the first drawn is returned. The pointer leads into this frame's vector
    // and ends with it.
    for (const DrawnWidget& w : widgets)
        if (w.text == text && (!kind || w.kind == *kind)) return &w;
    return nullptr;
}

// Tells whether a press at this point belongs to the GUI. Buttons and windows claim points; a
// label or box outside a window lets them through. Rectangles include their left and top edge but
// not the right and bottom: x 10 with width 20 takes 10 up to just under 30, so adjoining buttons
// don't both claim the shared edge, and an empty rectangle claims nothing.
bool Frame::takesPoint(Vec2 p) const {
    using Kind = DrawnWidget::Kind;
    for (const DrawnWidget& w : widgets) {
        if (w.kind != Kind::Button && w.kind != Kind::Window) continue;
        if (p.x >= w.rect.x && p.x < w.rect.x + w.rect.w && p.y >= w.rect.y && p.y < w.rect.y + w.rect.h) return true;
    }
    return false;
}

// The pointers lead into this frame's vector, in drawing order, and are valid as long as that
// vector is neither changed nor replaced.
std::vector<const DrawnWidget*> Frame::all(DrawnWidget::Kind kind) const {
    std::vector<const DrawnWidget*> out;
    for (const DrawnWidget& w : widgets)
        if (w.kind == kind) out.push_back(&w);
    return out;
}

// One line per widget in drawing order. A widget without a text, such as a scroll view, gives an
// empty line.
std::string Frame::texts() const {
    std::string out;
    for (const DrawnWidget& w : widgets) {
        out += w.text;
        out += '\n';
    }
    return out;
}

// ---- state --------------------------------------------------------------------------------------

namespace {

constexpr float kLabelPadding = 2;
constexpr float kFramePadding = 4;
// The gap between neighbours in a row. nextInRow places widgets with it and countInRow adds it up,
// so both must use the same value or expanding widgets reserve the wrong width.
constexpr float kSpacing = 4;
constexpr Color kTextColor{0.92f, 0.92f, 0.92f, 1};

ImU32 toU32(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Rect toRect(const ImRect& r) { return {r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()}; }

}  // namespace

// Part of this lasts for one frame and part is carried over. beginFrame resets the counters,
// buttonTexts and closedScrolls, and endFrame empties rows and scopes. The maps keyed by ImGuiID
// live on, because layout here takes one pass: a size that depends on widgets drawn later is taken
// from the frame before.
struct Gui::State {
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    ImFont* boldFont = nullptr;

    bool screenOpen = false;
    // Our windows and scroll views currently open, innermost last.
    struct Scope {
        enum class Kind { Window, ScrollView } kind;
        // Stays -1 for a scroll view, which windowIdNow passes over on its way to the window
        // around it.
        int windowId = -1;
        ImGuiID scrollId = 0;
        float dragX = 0, dragY = 0;  // how far the window was dragged this frame
        // How many rows were open when a scroll view began, so that endScrollView closes the rows
        // begun inside it and leaves those around it open.
        int rowsAtStart = 0;
    };
    std::vector<Scope> scopes;

    // Horizontal rows currently open, innermost last.
    struct Row {
        ImGuiID id = 0;
        // Nested rows count as items too. The first item starts the row; those after it are put
        // beside their predecessor.
        int items = 0;
        float fixedWidth = 0;  // width of the widgets that do not expand, so far
    };
    std::vector<Row> rows;
    int rowCounter = 0;
    int scrollCounter = 0;
    // What the rows' fixed widgets took last frame, so an expanding widget leaves room for them.
    std::map<ImGuiID, float> rowFixedWidth;
    // Per scroll view: what followed it in its window last frame, and the scroll we last returned.
    std::map<ImGuiID, float> scrollReserve;
    // Compared with the position the caller passes in next: a difference means the caller moved
    // the view, while an equal value leaves ImGui's own scrolling alone.
    std::map<ImGuiID, Vec2> scrollReturned;
    // Holds an entry from a view's first frame until its second, which applies and erases it.
    std::map<ImGuiID, Vec2> scrollPending;
    struct OpenScroll {
        ImGuiID id;
        // The lowest point of the surrounding window's content, in screen pixels, just after the
        // scroll view ended. What the finished window reaches below it is the room taken by later
        // widgets.
        float endY;
    };
    std::vector<OpenScroll> closedScrolls;  // scroll views of the current window, ended
    // Occurrences of each button text in the current window, for stable ids.
    std::map<std::string, int, std::less<>> buttonTexts;

    // Searches from the innermost scope outwards, so a widget in a scroll view inside window 7
    // gets 7, and one that lies directly on the screen gets -1.
    int windowIdNow() const {
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            if (it->kind == Scope::Kind::Window) return it->windowId;
        return -1;
    }
};

Gui::Gui(GuiOptions options) : options_(std::move(options)), state_(std::make_unique<State>()) {
    // ImGui works on one global current context, and CreateContext gives back the one that was
    // current before. So the new context is selected by hand for the set-up below, and the earlier
    // one is restored at the end. If there was none, the new one stays current.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(state_->context);
    ImGuiIO& io = ImGui::GetIO();
    // A null file name keeps ImGui from reading or writing its settings file; the next line does
    // the same for its log.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = {1280, 720};
    // A drawing backend makes its font texture from the atlas when it attaches: its fonts are
    // loaded now. One that is never drawn loads them with the first text it measures.
    if (options_.rasterise) loadFonts();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 6;
    style.FrameRounding = 4;
    style.WindowBorderSize = 1;
    // Buttons are drawn over the game: nearly opaque, so that their captions read over anything.
    style.Colors[ImGuiCol_Button] = ImVec4(0.18f, 0.33f, 0.56f, 0.92f);
    style.Colors[ImGuiCol_ButtonHovered] = ImVec4(0.25f, 0.44f, 0.72f, 1.0f);
    style.Colors[ImGuiCol_ButtonActive] = ImVec4(0.13f, 0.26f, 0.46f, 1.0f);
    if (previous) ImGui::SetCurrentContext(previous);
}

Gui::~Gui() {
    // This drops our share of the backend. It is destroyed here, while the context still exists,
    // unless someone else holds it too.
    backend_.reset();  // a backend may still talk to the library
    if (state_->context) ImGui::DestroyContext(state_->context);
}

void Gui::loadFonts() {
    // The regular font doubles as the mark that loading is done, so the constructor, textFont and
    // beginLibraryFrame can all call this freely. It works on the current ImGui context, which
    // must be this GUI's own.
    if (state_->font) return;
    ImGuiIO& io = ImGui::GetIO();
    // Pairs of first and last character, both included, ended by a zero: Latin with its first
    // extension, Cyrillic and general punctuation. ImGui keeps the pointer and reads it when the
    // atlas is built, after the lambda has returned, so the array is static.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0400, 0x052F, 0x2010, 0x205E, 0};
    auto loadFont = [&](const std::string& file) -> ImFont* {
        // With an error code the file check answers false for an unreadable path instead of
        // throwing, and the caller falls back to another font.
        std::error_code ec;
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return nullptr;
        ImFontConfig config;
        // One horizontal sample per pixel keeps the atlas smaller than oversampled glyphs would.
        config.OversampleH = 1;
        return io.Fonts->AddFontFromFileTTF(file.c_str(), options_.bakedFontSize, &config, ranges);
    };
    state_->font = loadFont(options_.fontFile);
    if (!state_->font) {
        // An empty name means that no font was asked for, so the built-in font is taken silently;
        // a named font that cannot be loaded is worth a warning.
        if (!options_.fontFile.empty()) log::warning("GUI: cannot read the font " + options_.fontFile);
        state_->font = io.Fonts->AddFontDefault();
    }
    std::string bold = options_.fontFile;
    // Derives the bold face from the regular one: "fonts/Sans.ttf" has its last ".ttf" at index 10
    // and becomes "fonts/Sans-Bold.ttf". A name without a lower-case ".ttf" is left as it is, and
    // the next line then skips loading the same file a second time.
    if (auto dot = bold.rfind(".ttf"); dot != std::string::npos) bold.insert(dot, "-Bold");
    state_->boldFont = bold == options_.fontFile ? nullptr : loadFont(bold);
    // Without a bold face, bold text uses the regular one, so neither font pointer is null from
    // here on.
    if (!state_->boldFont) state_->boldFont = state_->font;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The atlas is built once, here, as one byte a pixel; a drawing backend asks for its RGBA form
    // when it makes the font texture (the headless one never does).
    if (!options_.rasterise) io.Fonts->FontBuilderIO = glyphMetricsBuilder();
    // Asking for the pixels is what makes ImGui build the atlas; the results themselves are not
    // used. The fonts and the builder have to be set before this call to have an effect on it.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
}

ImFont* Gui::textFont(bool bold) {
    // Loads on first use, so a text can be measured before any frame has begun. This GUI's context
    // has to be current, because loadFonts works on whichever one is.
    loadFonts();
    return bold ? state_->boldFont : state_->font;
}

// The previous backend is let go at once. With a null backend beginFrame takes the screen size
// from the device and reports no mouse, and endFrame renders to nothing.
void Gui::setBackend(std::shared_ptr<GuiBackend> backend) { backend_ = std::move(backend); }

void Gui::makeCurrent() { ImGui::SetCurrentContext(state_->context); }

void Gui::beginFrame() {
    // A frame still open is finished first, so its windows are closed and its record becomes the
    // last frame instead of mixing with the new one.
    if (inFrame_) endFrame();
    ImGui::SetCurrentContext(state_->context);
    ImGuiIO& io = ImGui::GetIO();
    if (backend_) {
        backend_->newFrame();
    } else {
        io.DisplaySize = ImVec2(static_cast<float>(device().screenWidth()), static_cast<float>(device().screenHeight()));
        io.DeltaTime = 1.0f / 60.0f;
        // ImGui reads this position as "no mouse", so nothing is hovered or pressed when there is
        // no backend to supply input.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }
    // A backend may report no elapsed time, for example for two frames within one clock tick, but
    // ImGui needs a positive step.
    if (io.DeltaTime <= 0) io.DeltaTime = 1.0f / 60.0f;
    inFrame_ = true;
    libraryFrame_ = false;  // begun by the first widget: a frame that draws nothing costs nothing
    frame_.widgets.clear();
    contentColor_ = Color{};
    // Numbering restarts with each frame, so the third row drawn in a window has the same id as
    // last frame and finds its remembered widths. Drawing rows or scroll views in another order
    // makes them swap what was remembered.
    state_->rowCounter = 0;
    state_->scrollCounter = 0;
    state_->buttonTexts.clear();
    state_->closedScrolls.clear();
}

void Gui::endFrame() {
    if (!inFrame_) return;
    ImGui::SetCurrentContext(state_->context);
    // Whatever a drawing step left open is closed here, innermost first.
    while (!state_->rows.empty()) endHorizontal();
    while (!state_->scopes.empty()) {
        if (state_->scopes.back().kind == State::Scope::Kind::ScrollView) {
            endScrollView();
        } else {
            ImGui::End();
            state_->scopes.pop_back();
        }
    }
    // The screen window was opened before the scroll views that lie in it, so it is ended after
    // them: ImGui wants every Begin and End properly nested.
    if (state_->screenOpen) {
        ImGui::End();
        state_->screenOpen = false;
    }
    // Cleared after the loops above, not before: endHorizontal and endScrollView return at once
    // outside a frame, so the loops would wait forever for their stacks to empty.
    inFrame_ = false;
    if (!libraryFrame_) {
        // Without this, button searches and touch handling would go on finding widgets that are no
        // longer on the screen. Render is skipped too, since NewFrame was not called.
        lastFrame_.widgets.clear();  // nothing was drawn, and nothing is shown
        return;
    }
    libraryFrame_ = false;
    ImGui::Render();
    // The finished record is published before the backend renders. A moved-from frame has no
    // dependable content, so the working record is then set to an empty one.
    lastFrame_ = std::move(frame_);
    frame_ = Frame{};
    if (backend_) backend_->render();
}

// Starts ImGui's frame at most once for each of ours. Widgets reach this through openScreen and
// windows call it directly, so none has to know whether it is the first.
void Gui::beginLibraryFrame() {
    if (libraryFrame_) return;
    // The fonts must be in the atlas before NewFrame, which needs a built atlas and locks it
    // against further additions.
    loadFonts();
    ImGui::NewFrame();
    libraryFrame_ = true;
}

// The window id is read from the scopes open at this moment, so window() pushes its scope before
// it records itself and thus carries its own id.
void Gui::record(DrawnWidget widget) {
    widget.windowId = state_->windowIdNow();
    frame_.widgets.push_back(std::move(widget));
}

// ---- drawing helpers ----------------------------------------------------------------------------

namespace {

// A style resolved to what ImGui needs. Measuring and drawing take the same values, so a text fits
// the rectangle laid out for it.
struct TextDraw {
    ImFont* font;
    float size;
    Color color;
};

float fontSizeOf(const Style& style, int defaultSize) {
    return static_cast<float>(style.fontSize > 0 ? style.fontSize : defaultSize);
}

// The size a text takes at a font size, wrapped at wrapWidth when > 0.
ImVec2 measure(const TextDraw& t, std::string_view text, float wrapWidth) {
    // An empty text still has the height of one line, so a label or button whose text is cleared
    // keeps its height.
    if (text.empty()) return ImVec2(0, t.size);
    return t.font->CalcTextSizeA(t.size, FLT_MAX, wrapWidth, text.data(), text.data() + text.size());
}

// Draws a text inside a rectangle: left-aligned texts from the top, the others centred both ways.
void drawText(ImDrawList* list, const ImRect& bb, float padding, const TextDraw& t, const Style& style,
              std::string_view text) {
    if (text.empty()) return;
    const ImRect inner(bb.Min + ImVec2(padding, padding), bb.Max - ImVec2(padding, padding));
    // The clip is the whole rectangle, not the padded one: a text that is too long may run into
    // the padding but not past the edge.
    const ImVec4 clip(bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y);
    const ImU32 colour = toU32(t.color);
    // ImGui takes 0 as "do not wrap", so the width is kept at 1 or more. A rectangle 3 wide with
    // padding 2 has an inner width of -1 and would otherwise give a meaningless limit.
    const float wrap = style.wordWrap ? std::max(1.0f, inner.GetWidth()) : 0.0f;
    if (style.align == TextAlign::Left) {
        // ImGui breaks lines and wraps by itself here, which works because all lines start at the
        // same x.
        list->AddText(t.font, t.size, inner.Min, colour, text.data(), text.data() + text.size(), wrap, &clip);
        return;
    }
    // Centred or right-aligned: line by line (wrapped lines count as lines of their own).
    const float total = measure(t, text, wrap).y;
    // Spare height is split evenly: two lines of 16 in an inner height of 40 leave 8, so the text
    // starts 4 down. A text that is too high starts at the top, so its beginning stays readable.
    float y = inner.Min.y + std::max(0.0f, (inner.GetHeight() - total) * 0.5f);
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // Goes through the lines between newlines. When the text ends in a newline, p reaches the end
    // and one last empty line is handled; the inner loop runs at least once, so blank lines also
    // move y down. The way out is the break at the bottom.
    while (p <= end) {
        const char* lineEnd = std::find(p, end, '\n');
        const char* cursor = p;
        do {
            // The wrap function wants the scale relative to the baked font, not a size: a text of
            // 16 from a font baked at 48 has scale 1/3.
            const char* stop = wrap > 0 ? t.font->CalcWordWrapPositionA(t.size / t.font->FontSize, cursor, lineEnd, wrap)
                                        : lineEnd;
            // In a width too narrow for any character the wrap position may not move at all. Going
            // on by one byte makes sure the loop ends.
            if (stop == cursor && cursor < lineEnd) ++stop;
            const float w = t.font->CalcTextSizeA(t.size, FLT_MAX, 0, cursor, stop).x;
            const float x = style.align == TextAlign::Center ? inner.Min.x + (inner.GetWidth() - w) * 0.5f
                                                             : inner.Max.x - w;
            // Whole pixels keep the glyphs sharp, as centring often gives a half. The line is
            // already cut to its width, so no wrap is passed on.
            list->AddText(t.font, t.size, ImVec2(std::floor(x), std::floor(y)), colour, cursor, stop, 0, &clip);
            y += t.size;
            // The spaces at which a line was broken are skipped next, so they don't shift the
            // following line off its centre or edge.
            cursor = stop;
            while (cursor < lineEnd && *cursor == ' ') ++cursor;
        } while (cursor < lineEnd);
        if (lineEnd == end) break;
        p = lineEnd + 1;
    }
}

void drawImage(ImDrawList* list, const ImRect& bb, float padding, void* texture, const Image& image, Color tint) {
    // Without a backend the texture is null, so a headless GUI leaves here and the widget is drawn
    // without its picture.
    if (!image.hasPixels() || !texture || image.width() <= 0 || image.height() <= 0) return;
    const ImRect inner(bb.Min + ImVec2(padding, padding), bb.Max - ImVec2(padding, padding));
    // The smaller ratio fits the whole image in and keeps its proportions. An image of 200 by 100
    // in an inner 100 by 100 gets min(0.5, 1) = 0.5, so it is drawn 100 by 50 with 25 free above
    // and below.
    const float scale = std::min(inner.GetWidth() / static_cast<float>(image.width()),
                                 inner.GetHeight() / static_cast<float>(image.height()));
    // Padding larger than the rectangle makes the inner size negative, and there is no room to
    // draw in.
    if (scale <= 0) return;
    const ImVec2 size(static_cast<float>(image.width()) * scale, static_cast<float>(image.height()) * scale);
    const ImVec2 min = inner.GetCenter() - size * 0.5f;
    list->AddImage(texture, min, min + size, ImVec2(0, 0), ImVec2(1, 1), toU32(tint));
}

void showTooltip(const std::string& tooltip, bool hovered) {
    if (tooltip.empty() || !hovered) return;
    ImGui::BeginTooltip();
    // The text is not taken as a format string, so a percent sign in a tooltip is shown as it is.
    ImGui::TextUnformatted(tooltip.c_str());
    ImGui::EndTooltip();
}

}  // namespace

// ---- widgets ------------------------------------------------------------------------------------

namespace {

// Where a rectangle given in the current window's pixels lies on the screen.
ImRect placed(const Rect& rect) {
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    // Subtracting the scroll makes fixed rectangles move along with scrolled content. In a window
    // at y 50 scrolled by 30, a rectangle at y 40 lies at 50 - 30 + 40 = 60 on the screen.
    const ImVec2 origin = window->Pos - window->Scroll;
    return ImRect(origin + ImVec2(rect.x, rect.y), origin + ImVec2(rect.x + rect.w, rect.y + rect.h));
}

}  // namespace


void Gui::openScreen() {
    beginLibraryFrame();
    // Inside a window or scroll view the widget belongs there, and the screen is not needed. After
    // one of our windows has closed the screen, the next widget outside begins it again under the
    // same name, and ImGui adds to the same window.
    if (!state_->scopes.empty() || state_->screenOpen) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // Without padding and border, the screen's own coordinates and its layout cursor start at
    // pixel (0, 0). Begin is what reads these values, so they are popped right after it and don't
    // reach the widgets.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // Of these flags, the one against coming to the front on focus matters most: without it,
    // pressing a button on the screen would raise this window over our own ones.
    ImGui::Begin("##screen", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(2);
    state_->screenOpen = true;
}

void Gui::nextInRow() {
    // ImGui starts a new line after each item; SameLine moves the cursor back up beside the last
    // one. It has to run before the widget reads the cursor or the width that is left.
    if (!state_->rows.empty() && state_->rows.back().items > 0) ImGui::SameLine(0, kSpacing);
}

float Gui::rowReserve() const {
    if (state_->rows.empty()) return 0;
    const State::Row& row = state_->rows.back();
    auto it = state_->rowFixedWidth.find(row.id);
    // What the fixed widgets took last frame, less what has been placed so far, is what must still
    // fit behind the expanding one. For widths 100, expanding, 50 the row's total is 100 + (50 +
    // 4) + 4 = 158, so after the first widget 58 is kept free. A row seen for the first time has
    // no total and reserves nothing, which settles in the next frame.
    return it == state_->rowFixedWidth.end() ? 0.0f : std::max(0.0f, it->second - row.fixedWidth);
}

void Gui::countInRow(float width, bool expands) {
    if (state_->rows.empty()) return;
    State::Row& row = state_->rows.back();
    // The gap in front of a widget is counted with it, except for the first. An expanding widget
    // adds no width, as its size is the result of this sum, but it does count as an item.
    if (!expands) row.fixedWidth += width + (row.items > 0 ? kSpacing : 0);
    ++row.items;
}

void Gui::label(const Rect& rect, const Content& content) { label(rect, content, skin_.label); }

void Gui::label(const Rect& rect, const Content& content, const Style& style) {
    if (!inFrame_) return;
    openScreen();
    const ImRect bb = placed(rect);
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    // A widget with its own rectangle calls no ItemSize, so it leaves the layout cursor where it
    // was. ItemAdd is false when the rectangle is clipped away; the label is then not drawn but
    // still recorded below, so a search finds labels scrolled out of view.
    const bool visible = ImGui::ItemAdd(bb, 0);
    if (visible) drawText(ImGui::GetWindowDrawList(), bb, kLabelPadding, t, style, content.text);
    showTooltip(content.tooltip, visible && ImGui::IsItemHovered());
    record({DrawnWidget::Kind::Label, toRect(bb), content.text, content.tooltip, content.image != nullptr,
            content.image && content.image->hasPixels(), static_cast<int>(t.size), t.color});
}

bool Gui::button(const Rect& rect, const Content& content) {
    if (!inFrame_) return false;
    openScreen();
    const ImRect bb = placed(rect);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The position is part of the id, so two buttons "OK" at different places are told apart: one
    // at (10, 20) has the key "OK##10.000000,20.000000". A button that moves gets a new id, and a
    // press begun on the old one does not finish.
    const std::string key = content.text + "##" + std::to_string(rect.x) + "," + std::to_string(rect.y);
    const ImGuiID id = window->GetID(key.c_str());
    const Style& style = skin_.button;
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    bool pressed = false, hovered = false, held = false;
    // When the button is clipped away all three flags stay false, so a button that cannot be seen
    // cannot be pressed.
    if (ImGui::ItemAdd(bb, id)) {
        pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
        // The active colour needs the pointer to be still over the held button: a press is
        // reported on release over it, so dragging off shows that letting go will do nothing.
        const ImGuiCol fill = held && hovered ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
        ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(fill), true, ImGui::GetStyle().FrameRounding);
        if (content.image) drawImage(window->DrawList, bb, kFramePadding, backend_ ? backend_->texture(*content.image) : nullptr,
                                     *content.image, contentColor_);
        drawText(window->DrawList, bb, kFramePadding, t, style, content.text);
    }
    showTooltip(content.tooltip, hovered);
    DrawnWidget w{DrawnWidget::Kind::Button, toRect(bb), content.text, content.tooltip, content.image != nullptr,
                  content.image && content.image->hasPixels(), static_cast<int>(t.size), t.color};
    // The record keeps the press as well, so whoever reads the last frame can tell which button
    // fired.
    w.pressed = pressed;
    record(std::move(w));
    return pressed;
}

void Gui::box(const Rect& rect, const Content& content) {
    if (!inFrame_) return;
    openScreen();
    const ImRect bb = placed(rect);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const Style& style = skin_.box;
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    const bool visible = ImGui::ItemAdd(bb, 0);
    if (visible) {
        // Drawing order is stacking order in a draw list: background first, then the image, then
        // the text over both.
        window->DrawList->AddRectFilled(bb.Min, bb.Max, IM_COL32(20, 20, 24, 170), ImGui::GetStyle().FrameRounding);
        if (content.image) drawImage(window->DrawList, bb, kFramePadding, backend_ ? backend_->texture(*content.image) : nullptr,
                                     *content.image, contentColor_);
        drawText(window->DrawList, bb, kFramePadding, t, style, content.text);
    }
    showTooltip(content.tooltip, visible && ImGui::IsItemHovered());
    record({DrawnWidget::Kind::Box, toRect(bb), content.text, content.tooltip, content.image != nullptr,
            content.image && content.image->hasPixels(), static_cast<int>(t.size), t.color});
}

// ---- laid-out widgets ---------------------------------------------------------------------------

namespace {

// The rectangle a laid-out widget takes at the cursor: its content's size within the layout's and
// the style's limits; an expanding widget takes what its row leaves.
ImRect layoutRect(ImVec2 natural, const Layout& layout, const Style& style, float reserved) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    float w = natural.x, h = natural.y;
    // An expanding widget does not shrink below its content, even if the row has less room left
    // than that.
    if (layout.expandWidth) w = std::max(natural.x, available.x - reserved);
    if (layout.expandHeight) h = std::max(natural.y, available.y);
    // Limits of zero or less don't apply. The order decides conflicts: the maximum wins over the
    // minimum, and the style's fixed size over both. An expanding widget of natural width 80 with
    // 300 available and 58 reserved gets 242, and a maxWidth of 200 cuts that to 200.
    if (layout.minWidth > 0) w = std::max(w, layout.minWidth);
    if (layout.maxWidth > 0) w = std::min(w, layout.maxWidth);
    if (layout.minHeight > 0) h = std::max(h, layout.minHeight);
    if (layout.maxHeight > 0) h = std::min(h, layout.maxHeight);
    if (style.fixedWidth > 0) w = style.fixedWidth;
    if (style.fixedHeight > 0) h = style.fixedHeight;
    const ImVec2 pos = window->DC.CursorPos;
    // Sizes are rounded down to whole pixels, 120.7 to 120, so widgets that follow don't drift
    // onto fractions of a pixel.
    return ImRect(pos, pos + ImVec2(std::floor(w), std::floor(h)));
}

}  // namespace



void Gui::label(const Content& content, const Layout& layout) {
    if (!inFrame_) return;
    openScreen();
    nextInRow();
    const Style& style = skin_.label;
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    const float reserved = layout.expandWidth ? rowReserve() : 0.0f;
    // A wrapping label is as high as its text at the width it gets.
    const float available = ImGui::GetContentRegionAvail().x - reserved;
    // A label that does not expand has no width to wrap at yet, so it is measured without a limit
    // and its lines break at newlines alone.
    const float widthForText = layout.expandWidth ? available : FLT_MAX;
    // The padding comes off both sides, as drawText does it, so both wrap at the same width: with
    // 204 available the text wraps at 200. A different width here would give a height that doesn't
    // match the lines drawn.
    ImVec2 natural = measure(t, content.text, style.wordWrap ? std::max(1.0f, widthForText - 2 * kLabelPadding) : 0);
    natural += ImVec2(2 * kLabelPadding, 2 * kLabelPadding);
    const ImRect bb = layoutRect(natural, layout, style, reserved);
    // Moves the layout cursor past the rectangle. It comes after layoutRect, which takes its
    // position from that cursor.
    ImGui::ItemSize(bb);
    const bool visible = ImGui::ItemAdd(bb, 0);
    if (visible) drawText(ImGui::GetWindowDrawList(), bb, kLabelPadding, t, style, content.text);
    showTooltip(content.tooltip, visible && ImGui::IsItemHovered());
    countInRow(bb.GetWidth(), layout.expandWidth);
    record({DrawnWidget::Kind::Label, toRect(bb), content.text, content.tooltip, content.image != nullptr,
            content.image && content.image->hasPixels(), static_cast<int>(t.size), t.color});
}

bool Gui::button(const Content& content, const Layout& layout) {
    if (!inFrame_) return false;
    openScreen();
    nextInRow();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Equal captions are numbered in drawing order, giving "OK##button0" and "OK##button1". The
    // position is left out of the id, so a button keeps its state when the layout moves it;
    // another button with the same caption drawn before it does change its number.
    const int occurrence = state_->buttonTexts[content.text]++;
    const std::string key = content.text + "##button" + std::to_string(occurrence);
    const ImGuiID id = window->GetID(key.c_str());
    const Style& style = skin_.button;
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    const float reserved = layout.expandWidth ? rowReserve() : 0.0f;
    // Captions get 8 pixels at the left and right and 4 above and below, so one of 40 by 16 makes
    // a button of 56 by 24.
    const ImVec2 natural = measure(t, content.text, 0) + ImVec2(4 * kFramePadding, 2 * kFramePadding);
    const ImRect bb = layoutRect(natural, layout, style, reserved);
    ImGui::ItemSize(bb);
    bool pressed = false, hovered = false, held = false;
    if (ImGui::ItemAdd(bb, id)) {
        pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
        const ImGuiCol fill = held && hovered ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
        ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(fill), true, ImGui::GetStyle().FrameRounding);
        drawText(window->DrawList, bb, kFramePadding, t, style, content.text);
    }
    showTooltip(content.tooltip, hovered);
    countInRow(bb.GetWidth(), layout.expandWidth);
    DrawnWidget w{DrawnWidget::Kind::Button, toRect(bb), content.text, content.tooltip, content.image != nullptr,
                  content.image && content.image->hasPixels(), static_cast<int>(t.size), t.color};
    w.pressed = pressed;
    record(std::move(w));
    return pressed;
}

namespace {
// Lets ImGui edit a std::string in place. ImGui calls this when the text's length changes; the
// resize may move the string's storage, so ImGui must be handed the new address or it would write
// into freed memory. The length excludes the terminator, which std::string keeps by itself.
int resizeText(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}
}  // namespace

bool Gui::textField(std::string_view id, std::string& text, const Layout& layout) {
    if (!inFrame_) return false;
    openScreen();
    nextInRow();
    const Style& style = skin_.label;
    const TextDraw t{textFont(false), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    const float reserved = layout.expandWidth ? rowReserve() : 0.0f;
    // The natural width follows the current text, so a field without width limits grows while it
    // is typed into.
    const ImVec2 natural = measure(t, text, 0) + ImVec2(4 * kFramePadding, 2 * kFramePadding);
    const ImRect bb = layoutRect(natural, layout, style, reserved);
    ImGui::SetCursorScreenPos(bb.Min);
    ImGui::PushFont(t.font);
    // InputText takes its size from the window's font, not from a parameter, so font, scale and
    // padding are set around the call and put back after it. Whatever is left set here would
    // change the widgets that follow.
    ImGui::SetWindowFontScale(t.size / std::max(1.0f, t.font->FontSize));
    // InputText is as high as its font plus twice this padding, so half the spare height makes it
    // fill the rectangle: 24 high with a font of 16 gives 4.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kFramePadding, (bb.GetHeight() - t.size) / 2));
    ImGui::SetNextItemWidth(bb.GetWidth());
    // The hidden label makes the id, so two fields in the same window need different ids or they
    // share their editing state.
    const std::string key = "##field" + std::string(id);
    // The buffer offered is the string's full capacity plus its terminator, so short edits need no
    // new allocation; beyond that the resize callback provides more. InputText registers its own
    // item, so ItemSize and ItemAdd are not called for it here.
    const bool entered = ImGui::InputText(key.c_str(), text.data(), text.capacity() + 1,
                                          ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_EnterReturnsTrue, resizeText, &text);
    // A text counts as committed on Enter or when the field loses focus after an edit, not with
    // each key. The second question refers to the last item, so nothing may be added between it
    // and the field.
    const bool committed = entered || ImGui::IsItemDeactivatedAfterEdit();
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    countInRow(bb.GetWidth(), layout.expandWidth);
    record({DrawnWidget::Kind::TextField, toRect(bb), text, {}, false, false, static_cast<int>(t.size), t.color});
    return committed;
}

void Gui::box(const Content& content, const Layout& layout) {
    if (!inFrame_) return;
    openScreen();
    nextInRow();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const Style& style = skin_.box;
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    ImVec2 natural = measure(t, content.text, 0);
    // Text and image lie over each other, so the larger one counts in each direction. A text of 80
    // by 16 with an image of 64 by 64 needs 80 by 64, and 88 by 72 with the padding. An empty text
    // gives no height, so an image lower than a line is not stretched to one.
    if (content.image)
        natural = ImVec2(std::max(natural.x, static_cast<float>(content.image->width())),
                         std::max(content.text.empty() ? 0.0f : natural.y, static_cast<float>(content.image->height())));
    natural += ImVec2(2 * kFramePadding, 2 * kFramePadding);
    const ImRect bb = layoutRect(natural, layout, style, 0);
    ImGui::ItemSize(bb);
    const bool visible = ImGui::ItemAdd(bb, 0);
    if (visible) {
        window->DrawList->AddRectFilled(bb.Min, bb.Max, IM_COL32(20, 20, 24, 170), ImGui::GetStyle().FrameRounding);
        if (content.image) drawImage(window->DrawList, bb, kFramePadding, backend_ ? backend_->texture(*content.image) : nullptr,
                                     *content.image, contentColor_);
        drawText(window->DrawList, bb, kFramePadding, t, style, content.text);
    }
    showTooltip(content.tooltip, visible && ImGui::IsItemHovered());
    countInRow(bb.GetWidth(), layout.expandWidth);
    record({DrawnWidget::Kind::Box, toRect(bb), content.text, content.tooltip, content.image != nullptr,
            content.image && content.image->hasPixels(), static_cast<int>(t.size), t.color});
}

void Gui::beginHorizontal() {
    if (!inFrame_) return;
    openScreen();
    // A row inside another row is an item of the outer one and goes beside its predecessor. This
    // has to happen before the new row is pushed, since nextInRow looks at the innermost.
    nextInRow();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const std::string key = "##row" + std::to_string(state_->rowCounter++);
    state_->rows.push_back(State::Row{window->GetID(key.c_str()), 0, 0});
    // The group makes the whole row one item to ImGui, so what follows goes below its highest
    // widget.
    ImGui::BeginGroup();
}

void Gui::endHorizontal() {
    if (!inFrame_ || state_->rows.empty()) return;
    ImGui::EndGroup();
    // Copied before the pop, which would leave a reference to it dangling.
    const State::Row row = state_->rows.back();
    state_->rows.pop_back();
    // The total replaces the one from last frame, so a row whose widgets changed is laid out right
    // one frame later. The extra gap keeps the spacing around an expanding widget free.
    state_->rowFixedWidth[row.id] = row.fixedWidth + (row.items > 1 ? kSpacing : 0);
    // The closed row is now an item of the row around it, so the next widget there goes beside it.
    if (!state_->rows.empty()) ++state_->rows.back().items;
}

// Reads the counter without moving it on, so the laid-out beginScrollView can work out the id that
// the one with a rectangle is about to use.
std::string Gui::scrollKey() const { return "##scroll" + std::to_string(state_->scrollCounter); }

Vec2 Gui::beginScrollView(Vec2 scrollPosition) {
    if (!inFrame_) return scrollPosition;
    openScreen();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = window->GetID(scrollKey().c_str());
    // Room for what follows the view, such as a button under a list, as measured last frame. In
    // the first frame nothing is known and the view takes all the height.
    const float reserve = state_->scrollReserve.contains(id) ? state_->scrollReserve[id] : 0.0f;
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // Turns the cursor's screen position back into window coordinates, because the overload called
    // below runs it through placed() again. With the window at y 50 scrolled by 30, a cursor at 60
    // gives 40, and placed() makes 60 of it.
    const Rect rect{window->DC.CursorPos.x - window->Pos.x + window->Scroll.x,
                    window->DC.CursorPos.y - window->Pos.y + window->Scroll.y, available.x,
                    std::max(1.0f, available.y - reserve)};
    return beginScrollView(rect, scrollPosition);
}

Vec2 Gui::beginScrollView(const Rect& rect, Vec2 scrollPosition) {
    if (!inFrame_) return scrollPosition;
    openScreen();
    ImGuiWindow* parent = ImGui::GetCurrentWindow();
    const std::string key = scrollKey();
    ++state_->scrollCounter;
    const ImGuiID id = parent->GetID(key.c_str());
    const ImRect bb = placed(rect);
    // A position the caller changed is applied; a view seen for the first time applies it again
    // in its second frame, when the height of its content is known.
    auto returned = state_->scrollReturned.find(id);
    auto pending = state_->scrollPending.find(id);
    // The pending position goes first: in the second frame a caller usually passes back what the
    // first returned, which ImGui may have cut to a content height of zero, and the wanted
    // position would be lost. Either way the scroll has to be set before the child window begins.
    if (pending != state_->scrollPending.end()) {
        ImGui::SetNextWindowScroll(ImVec2(pending->second.x, pending->second.y));
        state_->scrollPending.erase(pending);
    } else if (returned == state_->scrollReturned.end() || !(returned->second == scrollPosition)) {
        ImGui::SetNextWindowScroll(ImVec2(scrollPosition.x, scrollPosition.y));
        if (returned == state_->scrollReturned.end()) state_->scrollPending[id] = scrollPosition;
    }
    // A child window opens at the cursor, so moving it there is what puts the view at the given
    // rectangle.
    parent->DC.CursorPos = bb.Min;
    ImGui::BeginChildEx(key.c_str(), id, bb.GetSize(), false, ImGuiWindowFlags_None);
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    State::Scope scope{State::Scope::Kind::ScrollView, -1, id};
    scope.rowsAtStart = static_cast<int>(state_->rows.size());
    state_->scopes.push_back(scope);
    // Read after the child has begun, so this is the position ImGui really uses, within its limits
    // and with the user's scrolling. The caller should pass it back next frame; any other value is
    // taken as a wish to move the view.
    const Vec2 now{child->Scroll.x, child->Scroll.y};
    state_->scrollReturned[id] = now;
    DrawnWidget w;
    w.kind = DrawnWidget::Kind::ScrollView;
    w.rect = toRect(bb);
    record(std::move(w));
    return now;
}

void Gui::endScrollView() {
    // A call without a matching begin is ignored, so it cannot end a window in place of a scroll
    // view.
    if (!inFrame_ || state_->scopes.empty() || state_->scopes.back().kind != State::Scope::Kind::ScrollView) return;
    while (static_cast<int>(state_->rows.size()) > state_->scopes.back().rowsAtStart) endHorizontal();
    const ImGuiID id = state_->scopes.back().scrollId;
    state_->scopes.pop_back();
    ImGui::EndChild();
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    // After EndChild the surrounding window is current again. When window() closes, it compares
    // this height with its final one; a view directly on the screen gets no reserve, as beginFrame
    // just clears the list.
    state_->closedScrolls.push_back({id, window->DC.CursorMaxPos.y});
}

// ---- windows ------------------------------------------------------------------------------------

Rect Gui::window(int id, const Rect& rect, const std::function<void(int)>& content, std::string_view title) {
    // Outside a frame the content is not called and the rectangle comes back unchanged.
    if (!inFrame_) return rect;
    beginLibraryFrame();
    // The screen is ended so that the window does not open while it is still current. With a
    // scroll view open on the screen it cannot be ended yet, because its child would still be
    // open.
    if (state_->screenOpen && state_->scopes.empty()) {
        ImGui::End();
        state_->screenOpen = false;
    }
    const Style& style = skin_.window;
    const TextDraw t{textFont(style.bold), fontSizeOf(style, options_.defaultFontSize),
                     times(style.textColor.value_or(kTextColor), contentColor_)};
    const float titleHeight = t.size + 2 * kFramePadding;
    // ImGui makes the id from "###" onwards, so window 3 stays the same window when its title
    // changes.
    const std::string name = std::string(title) + "###window" + std::to_string(id);
    // The caller's rectangle is applied in each frame, so a drag takes effect only if the caller
    // passes the returned rectangle back in.
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, rect.w), std::max(1.0f, rect.h)), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                     ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect titleBar(window->Pos, window->Pos + ImVec2(window->Size.x, titleHeight));
    window->DrawList->AddRectFilled(titleBar.Min, titleBar.Max, ImGui::GetColorU32(ImGuiCol_TitleBgActive),
                                    ImGui::GetStyle().WindowRounding, ImDrawFlags_RoundCornersTop);
    drawText(window->DrawList, titleBar, kFramePadding, t, style, title);
    // The window has no title bar of ImGui's, so the content is moved below the one just drawn:
    // with a font of 16 the bar is 24 high and the content starts at 28.
    ImGui::SetCursorPos(ImVec2(6, titleHeight + 4));

    const auto scopeDepth = state_->scopes.size();
    const auto rowDepth = state_->rows.size();
    state_->scopes.push_back(State::Scope{State::Scope::Kind::Window, id});
    // Buttons are numbered and scroll views collected per window, so the outer lists are set aside
    // and put back on closing. A moved-from container has no dependable content, hence the
    // clearing.
    const auto outerButtons = std::move(state_->buttonTexts);
    const auto outerScrolls = std::move(state_->closedScrolls);
    state_->buttonTexts.clear();
    state_->closedScrolls.clear();
    DrawnWidget w;
    w.kind = DrawnWidget::Kind::Window;
    w.rect = toRect(window->Rect());
    w.text = std::string(title);
    w.fontSize = static_cast<int>(t.size);
    w.color = t.color;
    record(std::move(w));

    // A failing content still closes what it opened, so the GUI's frame stays whole.
    auto close = [&] {
        while (state_->rows.size() > rowDepth) endHorizontal();
        while (state_->scopes.size() > scopeDepth + 1) endScrollView();
        // Copied before the pop, since the distance dragged is needed for the result. The rows and
        // scroll views opened inside are already closed, which needs this window to be still open;
        // End comes last.
        const State::Scope scope = state_->scopes.back();
        state_->scopes.pop_back();
        // What followed each scroll view is kept for the next frame's layout.
        for (const auto& s : state_->closedScrolls)
            state_->scrollReserve[s.id] = std::max(0.0f, window->DC.CursorMaxPos.y - s.endY);
        state_->buttonTexts = outerButtons;
        state_->closedScrolls = outerScrolls;
        ImGui::End();
        // The window itself does not move in this frame: the result holds the new position for the
        // next call, and the size stays as given.
        return Rect{rect.x + scope.dragX, rect.y + scope.dragY, rect.w, rect.h};
    };
    try {
        // A window without content function is still drawn, with its title bar.
        if (content) content(id);
    } catch (...) {
        close();
        throw;
    }
    return close();
}

void Gui::dragWindow(const Rect& rect) {
    if (!inFrame_) return;
    State::Scope* scope = nullptr;
    for (auto it = state_->scopes.rbegin(); it != state_->scopes.rend(); ++it)
        if (it->kind == State::Scope::Kind::Window) {
            scope = &*it;
            break;
        }
    // Works directly in a window's content, not from a scroll view inside it, where the current
    // ImGui window would be the child.
    if (!scope || state_->scopes.back().kind != State::Scope::Kind::Window) return;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImRect bb(window->Pos + ImVec2(rect.x, rect.y), window->Pos + ImVec2(rect.x + rect.w, rect.y + rect.h));
    // A strip may be given far too large, such as 10000 wide, to mean the whole window; it is cut
    // to the window's edges.
    bb.ClipWithFull(window->Rect());
    const ImGuiID id = window->GetID("##drag");
    const ImVec2 cursor = window->DC.CursorPos;
    const ImVec2 cursorMax = window->DC.CursorMaxPos;
    bool hovered = false, held = false;
    if (ImGui::ItemAdd(bb, id)) {
        ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
        // In the frame of the click the mouse movement still belongs to the time before the press,
        // and adding it would make the window jump.
        if (held && !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            const ImVec2 delta = ImGui::GetIO().MouseDelta;
            // The distance is collected in the scope, and window() adds it to the rectangle it
            // returns.
            scope->dragX += delta.x;
            scope->dragY += delta.y;
        }
    }
    window->DC.CursorPos = cursor;  // the drag strip takes no room in the layout
    window->DC.CursorMaxPos = cursorMax;
}

// ---- the GUI in use -----------------------------------------------------------------------------

namespace {

// Created on first use, so it does not depend on the order in which static objects of other source
// files are set up.
std::shared_ptr<Gui>& slot() {
    static std::shared_ptr<Gui> gui;
    return gui;
}

}  // namespace

Gui& current() {
    // Callers get a GUI with default options if none was installed. The reference holds until
    // another one is installed, unless the caller also owns a share.
    if (!slot()) slot() = std::make_shared<Gui>();
    return *slot();
}

// Installing null removes the GUI, and the next call to current() creates a default one.
void install(std::shared_ptr<Gui> gui) { slot() = std::move(gui); }

void attach(Engine& engine, std::shared_ptr<Gui> gui) {
    // The hooks below hold weak pointers, so the engine does not keep the GUI alive. Someone who
    // still owns an earlier GUI after another is attached keeps its hooks working too.
    install(gui);
    // The hooks stay with the engine; they do nothing once this GUI is gone (another installed).
    std::weak_ptr<Gui> attached = slot();
    engine.addFrameHook(FramePhase::OverlayBegin, [attached] {
        if (auto g = attached.lock()) g->beginFrame();
    });
    engine.addFrameHook(FramePhase::OverlayEnd, [attached] {
        if (auto g = attached.lock()) g->endFrame();
    });
}

// Takes touches that begin on a button or window, so that the rest of the program does not react
// to them as well. It goes by the last finished frame, which is what the user saw when touching.
// Touches already under way are left alone, so a drag begun in the game may pass over the GUI.
void takeOverlayTouches(Input& input) {
    const Frame& frame = current().lastFrame();
    if (frame.widgets.empty()) return;
    // Touch positions count from the bottom of the screen and widgets from the top: at a height of
    // 720, a touch at y 700 is 20 below the top edge.
    const float height = static_cast<float>(device().screenHeight());
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began && frame.takesPoint({t.position.x, height - t.position.y})) input.takeTouch(t.fingerId);
}

// Searches the last finished frame for one button with exactly this caption. With none or several,
// problem says why and no centre is set, so callers must look at problem first.
WidgetPlace locateButton(std::string_view caption) {
    WidgetPlace place;
    const DrawnWidget* found = nullptr;
    for (const DrawnWidget* w : current().lastFrame().all(DrawnWidget::Kind::Button)) {
        if (w->text != caption) continue;
        // A second match ends the search with an error, because picking one of them could press
        // the wrong button.
        if (found) {
            place.problem = "several overlay buttons \"" + std::string(caption) + "\"";
            return place;
        }
        found = w;
    }
    if (!found) {
        place.problem = "no overlay button \"" + std::string(caption) + "\"";
        return place;
    }
    const float height = static_cast<float>(device().screenHeight());
    // The centre is turned round to count from the bottom, as touches do: a button at (100, 20) of
    // 80 by 40 on a screen 720 high has its centre at (140, 680).
    place.centre = {found->rect.x + found->rect.w / 2, height - (found->rect.y + found->rect.h / 2)};
    return place;
}

}  // namespace engine::gui
