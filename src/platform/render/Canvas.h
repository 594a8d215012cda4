#pragma once
// The 2D layer drawn on top of the 3D scene: the UI widget toolkit and anything else that draws
// flat shapes and text in screen space submit them here during the frame; the renderer draws
// them after the scene, in depth order (lower depth first, then submission order).
//
//   engine::Canvas& c = engine::canvas();
//   c.fillRect({10, 10, 200, 60}, {0.1f, 0.1f, 0.1f, 0.8f}, /*depth*/ 0, /*cornerRadius*/ 8);
//   c.text({10, 10, 200, 60}, "Play", {.font = "Fonts/font", .size = 32, .align = engine::TextAlign::Center}, 1);
//
// Coordinates are pixels of the screen, origin at the top-left corner, y down. Headless runs use
// a canvas that draws nothing but still measures text, so layout code behaves the same.
// Main thread only.

#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font;          // a font resource path ("Fonts/font"); empty: the default font
    float size = 24;           // pixel height of a line
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Left;
    bool wrap = false;         // break lines at the rectangle's width
    float outline = 0;         // pixels of dark outline around each glyph (text over the scene)
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // A filled rectangle, optionally with rounded corners (radius in pixels).
    virtual void fillRect(const Rect& rect, Color color, int depth, float cornerRadius = 0) = 0;
    // An image resource ("Image/info", a path without extension under the resources folder)
    // stretched over the rectangle and multiplied by the tint. An image that cannot be read is
    // reported once, naming it, and drawn as a magenta box.
    virtual void image(const Rect& rect, std::string_view imagePath, Color tint, int depth) = 0;
    // Text inside the rectangle, vertically centred. Glyphs missing from the chosen font come
    // from the fallback chain, so no localized text shows empty boxes.
    virtual void text(const Rect& rect, std::string_view utf8, const TextStyle& style, int depth) = 0;
    // The size in pixels that text() would take on one line (or wrapped at maxWidth when > 0).
    virtual Vec2 measureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0) = 0;
    // Everything submitted until the matching popClip is cut to the rectangle (intersected with
    // any enclosing clip).
    virtual void pushClip(const Rect& rect) = 0;
    virtual void popClip() = 0;
};

// A canvas that draws nothing; measures text as if every glyph were 0.55 of the size wide.
class NullCanvas : public Canvas {
public:
    void fillRect(const Rect&, Color, int, float) override {}
    void image(const Rect&, std::string_view, Color, int) override {}
    void text(const Rect&, std::string_view, const TextStyle&, int) override {}
    Vec2 measureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0) override;
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

// The canvas in use (a NullCanvas until one is installed).
Canvas& canvas();
// Installs the canvas in use; nullptr installs a NullCanvas.
void setCanvas(std::shared_ptr<Canvas> canvas);

}  // namespace engine
