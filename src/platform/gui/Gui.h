#pragma once
// The immediate-mode GUI of the debug overlay: components draw labels, buttons, boxes, scroll
// views and windows in their onOverlay hook, and a button press is seen in the same call that
// draws the button.
//
//   void Panel::onOverlay() {
//       engine::gui::Gui& gui = engine::gui::current();
//       gui.label({0, 0, 400, 40}, "Hello");
//       if (gui.button({10, 50, 100, 100}, "Clear")) text.clear();
//       rect = gui.window(42, rect, [&](int) {
//           gui.beginHorizontal();
//           gui.box(icon, {.expandWidth = false, .maxWidth = 32, .maxHeight = 32});
//           gui.label("a line that wraps at the window's width");
//           gui.endHorizontal();
//           gui.dragWindow({0, 0, 10000, 40});
//       }, "Title");
//   }
//
// Positions and sizes are pixels of the screen, origin at the top-left corner, y down. Widgets
// given a rectangle sit exactly there (in a window: relative to the window's top-left corner);
// widgets without one are laid out one below the other, or side by side between beginHorizontal
// and endHorizontal, and take the Layout's size limits. Texts are drawn with the skin's style of
// their kind (skin().label, .button, .box, .window), whose font size is in pixels; changing the
// skin affects the widgets drawn after the change. setContentColor tints every later text and
// image. A Content may carry a tooltip, shown while the pointer rests on its widget.
//
// Frames: the engine's overlay hooks call beginFrame() before the components' onOverlay and
// endFrame() after (attach() sets them). Outside a frame every call draws nothing and every
// button answers false, so components may draw whether or not a GUI is installed. The GUI
// library's own frame starts at the first widget: a frame in which nobody draws only feeds the
// backend's input and shows nothing.
//
// Backends give the frame its pointer and show what was drawn: the headless backend
// (HeadlessGui.h) has a synthetic pointer that tests move and press, or that follows the input's
// touches in a game run, and draws nothing; the window's backend feeds the window's events (and
// touches that are not the mouse's) and draws over the scene. Either way the GUI keeps,
// for every frame, a record of what was drawn where (lastFrame()), which tests and tools read.
// A touch that begins on one of the GUI's buttons or windows is the overlay's (takeOverlayTouches):
// the UI toolkit's widgets under it never see it.
//
// Main thread only.

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/input/WidgetPlace.h"
#include "platform/render/Canvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ImFont;  // Dear ImGui's face, opaque here
#include <vector>

namespace engine {
class Engine;
}

namespace engine::gui {

// A decoded image that boxes can show. A new image is 200 x 200 and empty; loadImage decodes a PNG
// or JPEG file's bytes into it and takes the file's size. An image that was never decoded (or whose
// bytes could not be) still has a size and shows as a plain box.
class Image {
public:
    Image() = default;
    Image(int width, int height) : width_(width), height_(height) {}

    // Decodes PNG or JPEG bytes; false (and the image unchanged) when they cannot be decoded.
    bool loadImage(std::string_view encoded);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasPixels() const { return pixels_ != nullptr; }
    // Straight RGBA, 4 bytes a pixel, rows top to bottom; null until decoded.
    const std::vector<std::uint8_t>* pixels() const { return pixels_.get(); }
    // Why the last loadImage failed.
    const std::string& error() const { return error_; }

private:
    int width_ = 200;
    int height_ = 200;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
    std::string error_;
};

// How a kind of widget draws its text.
struct Style {
    int fontSize = 0;             // pixels; 0: the GUI's default size
    float fixedWidth = 0;         // laid-out widgets take exactly this width when > 0
    float fixedHeight = 0;        // ... and this height when > 0
    bool bold = false;
    std::optional<Color> textColor;  // the skin's text colour when none
    TextAlign align = TextAlign::Left;
    bool wordWrap = true;
};

// A centred text on one line, as buttons, boxes and window titles have.
inline Style centredStyle() {
    Style style;
    style.align = TextAlign::Center;
    style.wordWrap = false;
    return style;
}

struct Skin {
    Style label;
    Style button = centredStyle();
    Style box = centredStyle();
    Style window = centredStyle();
};

// What a widget shows: a text, an image, or both; and a tooltip.
struct Content {
    Content() = default;
    Content(const char* t) : text(t) {}  // texts convert: gui.button(rect, "OK")
    Content(std::string t) : text(std::move(t)) {}
    Content(const Image* i) : image(i) {}
    Content(std::string t, std::string tip) : text(std::move(t)), tooltip(std::move(tip)) {}

    std::string text;
    const Image* image = nullptr;
    std::string tooltip;
};

// Size limits of a laid-out widget (0: no limit). A widget that does not expand takes the size of
// its content; one that expands takes the rest of its row (width) or of its column (height).
struct Layout {
    bool expandWidth = true;
    bool expandHeight = false;
    float minWidth = 0, maxWidth = 0;
    float minHeight = 0, maxHeight = 0;
};

// One widget as it was drawn, in screen pixels.
struct DrawnWidget {
    enum class Kind { Label, Button, Box, Window, ScrollView, TextField };
    Kind kind = Kind::Label;
    Rect rect;
    std::string text;
    std::string tooltip;
    bool hasImage = false;
    bool imageHasPixels = false;
    int fontSize = 0;
    Color color;        // the text colour it was drawn with
    int windowId = -1;  // the window it lies in, -1 on the screen
    bool pressed = false;
};

struct Frame {
    std::vector<DrawnWidget> widgets;
    // The first widget whose text is exactly `text` (of any kind when kind is none).
    const DrawnWidget* find(std::string_view text, std::optional<DrawnWidget::Kind> kind = {}) const;
    // Whether a pointer pressed at this point (screen pixels) lands on something of the GUI's: a
    // button or a window. Labels, boxes and scroll views outside a window let it through.
    bool takesPoint(Vec2 point) const;
    std::vector<const DrawnWidget*> all(DrawnWidget::Kind kind) const;
    // Every text of the frame, one a line, in drawing order.
    std::string texts() const;
};

// The part of the GUI that talks to the device: called by the GUI around each frame.
class GuiBackend {
public:
    virtual ~GuiBackend() = default;
    // Feeds the frame's screen size, clock and pointer into the GUI library's input.
    virtual void newFrame() = 0;
    // Shows the frame just finished (the headless backend throws it away).
    virtual void render() = 0;
    // The library's handle of an image's texture.
    virtual void* texture(const Image& image) = 0;
};

struct GuiOptions {
    std::string fontFile;        // a TrueType file; empty or unreadable: the library's own font
    float bakedFontSize = 48;    // the font is rasterised once at this size and scaled
    // False for a GUI that is never drawn (headless): its fonts get their glyphs' sizes and
    // advances but no pixels (GlyphMetrics.h), so text lays out the same and start-up skips the
    // rasterising. Such a GUI also reads its font files only when a frame first shows something.
    bool rasterise = true;
    int defaultFontSize = 16;
};

class Gui {
public:
    explicit Gui(GuiOptions options = {});
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    void setBackend(std::shared_ptr<GuiBackend> backend);
    // Makes this GUI the one the GUI library's calls go to (for backends).
    void makeCurrent();
    GuiBackend* backend() const { return backend_.get(); }

    // --- Frames ---
    void beginFrame();
    void endFrame();
    bool inFrame() const { return inFrame_; }
    // What the last finished frame drew.
    const Frame& lastFrame() const { return lastFrame_; }

    // --- Styles ---
    Skin& skin() { return skin_; }
    void setContentColor(Color color) { contentColor_ = color; }
    Color contentColor() const { return contentColor_; }

    // --- Widgets at a rectangle ---
    void label(const Rect& rect, const Content& content);
    void label(const Rect& rect, const Content& content, const Style& style);
    bool button(const Rect& rect, const Content& content);
    void box(const Rect& rect, const Content& content);

    // --- Laid-out widgets ---
    void label(const Content& content, const Layout& layout = {});
    bool button(const Content& content, const Layout& layout = {});
    void box(const Content& content, const Layout& layout = {});
    // A one-line text field, edited in place: `text` holds what is typed; true in the frame the text
    // is committed (Enter, or leaving the field after a change). `id` tells fields apart.
    bool textField(std::string_view id, std::string& text, const Layout& layout = {});
    void beginHorizontal();
    void endHorizontal();
    // A scroll view filling the rest of the window (or `rect` when given); returns the new scroll
    // position, which the caller keeps and passes in again next frame.
    Vec2 beginScrollView(Vec2 scrollPosition);
    Vec2 beginScrollView(const Rect& rect, Vec2 scrollPosition);
    void endScrollView();

    // --- Windows ---
    // A window with a title, at `rect`, whose content the function draws (it receives the id);
    // returns the window's rectangle after this frame, moved when it was dragged.
    Rect window(int id, const Rect& rect, const std::function<void(int)>& content, std::string_view title);
    // Inside a window's content: the window can be dragged by this part of it (window pixels).
    void dragWindow(const Rect& rect);

private:
    struct State;
    void record(DrawnWidget widget);
    // Widgets outside our windows go into the screen's window, opened on first use in a frame.
    void openScreen();
    // Starts the library's frame (layout, draw lists) once a frame draws anything.
    void beginLibraryFrame();
    // Reads the font files and builds the atlas, once (the library's context current).
    void loadFonts();
    // The face a widget's text is measured and drawn in; the fonts are loaded on first use.
    ImFont* textFont(bool bold);
    // Laid-out widgets in a horizontal row: placed beside the one before, their widths counted.
    void nextInRow();
    float rowReserve() const;
    void countInRow(float width, bool expands);
    std::string scrollKey() const;

    GuiOptions options_;
    std::unique_ptr<State> state_;
    std::shared_ptr<GuiBackend> backend_;
    Skin skin_;
    Color contentColor_;
    bool inFrame_ = false;
    bool libraryFrame_ = false;
    Frame frame_;
    Frame lastFrame_;
};

// The GUI in use: one that has no frame (and so draws nothing) until the app installs another.
Gui& current();
// Installs the GUI in use; nullptr installs a fresh one without a backend (made when current()
// is next called, so that removing the GUI at the end of a run builds no fonts).
void install(std::shared_ptr<Gui> gui);
// Begins and ends the GUI's frame around the engine's overlay phase (FramePhase::OverlayBegin and
// OverlayEnd), for as long as this GUI is the one installed.
void attach(Engine& engine, std::shared_ptr<Gui> gui);

// At frame start, once the frame's input is in: marks every touch that begins on a button or a
// window of the GUI's last frame as the overlay's (Input::takeTouch), so that the UI toolkit
// under the overlay does not see it. The GUI is the one in use (current()).
void takeOverlayTouches(Input& input);

// Where the button with this caption lay in the last frame, as input scripts find widgets: its
// centre in screen pixels from the bottom left; `problem` says why there is none (no such button,
// or several).
WidgetPlace locateButton(std::string_view caption);

}  // namespace engine::gui
