#pragma once
// The 2D canvas drawn with OpenGL: what is submitted during a frame is kept and drawn on top of
// the scene by draw(), in depth order (lower first, then submission order), each item cut to its
// clipping rectangle. Text is drawn with the fonts of FontLibrary; a text image is kept while it
// is drawn every frame and dropped a little after it is no longer drawn.
//
//   auto canvas = engine::makeGlCanvas(renderer.textures());   // made in the SDL module
//   engine::setCanvas(canvas);
//   ... the frame submits ...
//   canvas->draw(width, height);     // draws and forgets this frame's items
//
// Needs the window's GL context to be current when drawing. Main thread only.

#include "platform/render/Canvas.h"
#include "platform/render/Fonts.h"
#include "platform/render/GlRenderer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GlCanvas : public Canvas {
public:
    explicit GlCanvas(GlTextures& textures);
    ~GlCanvas() override;

    void fillRect(const Rect& rect, Color color, int depth, float cornerRadius = 0) override;
    void image(const Rect& rect, std::string_view imagePath, Color tint, int depth) override;
    void text(const Rect& rect, std::string_view utf8, const TextStyle& style, int depth) override;
    Vec2 measureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;

    virtual void draw(int width, int height);
    // GL calls of the last draw() that put an item on screen: a quad each, or a clear of its
    // rectangle for an opaque fill with square corners (no blending, no shading: a background).
    int drawCalls() const { return drawCalls_; }
    // What this frame has submitted so far, in submission order.
    struct Item {
        enum class Kind { Fill, Image, Text } kind = Kind::Fill;
        Rect rect;
        Color color;
        int depth = 0;
        float cornerRadius = 0;
        std::string content;  // image path or text
        TextStyle style;
        std::optional<Rect> clip;
    };
    const std::vector<Item>& items() const { return items_; }
    // How many rows at the bottom of a width x height window the items submitted so far cover with
    // opaque square-cornered fills across the whole width: nothing drawn under them shows.
    virtual int opaqueBottomRows(int width, int height) const;
    // The items in the order draw() draws them.
    std::vector<const Item*> drawOrder() const;
    FontLibrary& fonts() { return fonts_; }

private:
    struct TextTexture {
        GlTextures::Texture texture;
        std::int64_t lastFrame = 0;
    };
    void quad(const Rect& rect, const GlTextures::Texture& texture, Color color, float radius);
    // Fills the pixels that a quad over `rect` (within `clip`) would cover, by a scissored clear.
    void clearRect(const Rect& rect, const std::optional<Rect>& clip, Color color, int height);
    const GlTextures::Texture& textTexture(const Item& item);

    GlTextures& textures_;
    FontLibrary fonts_;
    std::vector<Item> items_;
    std::vector<Rect> clips_;
    std::map<std::string, TextTexture> textCache_;
    std::int64_t frame_ = 0;
    // The rounded program and the cheaper one for square items, each with its uniforms.
    struct Program {
        unsigned id = 0;
        int rect = -1, uvRect = -1, screen = -1, texture = -1, color = -1, size = -1, radius = -1;
    };
    Program rounded_, square_;
    const Program* current_ = nullptr;
    unsigned vao_ = 0, vbo_ = 0;
    int drawCalls_ = 0;
};

// A canvas drawing with the renderer's textures, made in the SDL module (loaded on first use).
// Throws engine::ModuleError when the module cannot be loaded.
std::shared_ptr<GlCanvas> makeGlCanvas(GlTextures& textures);

}  // namespace engine
