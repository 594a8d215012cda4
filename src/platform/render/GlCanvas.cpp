/*
 * Keeps the rectangles, images and texts submitted during a frame in items_, then replays them
 * over the scene with OpenGL. A submission copies the clip on top of clips_, so later pushes and
 * pops do not touch it. draw() walks drawOrder(), sets the scissor box of the item and turns the
 * item into a scissored clear or a textured quad, then empties items_. Text images come from
 * textCache_, whose entries age by the frame_ counter. opaqueBottomRows() must be asked before
 * draw(), while the items are still there, and it rounds edges to pixels as clearRect() does.
 */
#include "platform/render/GlCanvas.h"

#include "platform/render/Shaders.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Text last drawn in frame 10 is still kept in frame 130 (a gap of 120) and dropped in frame 131.
constexpr std::int64_t kTextKeptFrames = 120;

// Having no `a` means unclipped, so `b` comes back whole. Rectangles that do not meet give a size
// of 0, not an empty optional, which would mean "draw everywhere": x 0..10 with x 20..25 gives x
// 20, width max(0, 10 - 20) = 0.
std::optional<Rect> intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// Needs a current GL context. Both programs go through the same lookups: a uniform that a shader
// does not have gets location -1, and GL ignores writes to that location.
GlCanvas::GlCanvas(GlTextures& textures) : textures_(textures) {
    const auto make = [](Program& p, const char* fragment) {
        p.id = buildProgram(kCanvasVertexShader, fragment);
        p.rect = glGetUniformLocation(p.id, "uRect");
        p.uvRect = glGetUniformLocation(p.id, "uUvRect");
        p.screen = glGetUniformLocation(p.id, "uScreen");
        p.texture = glGetUniformLocation(p.id, "uTexture");
        p.color = glGetUniformLocation(p.id, "uColor");
        p.size = glGetUniformLocation(p.id, "uSize");
        p.radius = glGetUniformLocation(p.id, "uRadius");
    };
    make(rounded_, kCanvasFragmentShader);
    make(square_, kCanvasSquareFragmentShader);
    // Two triangles over the unit square. The buffer stays the same for every quad; the place and
    // size come from uRect.
    const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array remembers this buffer and layout, so draw() has to bind only vao_.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

// The text images belong to the canvas and go with it; the textures behind image items stay with
// textures_. The GL context must still be current.
GlCanvas::~GlCanvas() {
    for (auto& [key, t] : textCache_) GlTextures::destroy(t.texture);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(rounded_.id);
    glDeleteProgram(square_.id);
}

void GlCanvas::fillRect(const Rect& rect, Color color, int depth, float cornerRadius) {
    items_.push_back({Item::Kind::Fill, rect, color, depth, cornerRadius, {}, {}, clips_.empty() ? std::nullopt : std::optional(clips_.back())});
}

void GlCanvas::image(const Rect& rect, std::string_view imagePath, Color tint, int depth) {
    items_.push_back({Item::Kind::Image, rect, tint, depth, 0, std::string(imagePath), {},
                      clips_.empty() ? std::nullopt : std::optional(clips_.back())});
}

void GlCanvas::text(const Rect& rect, std::string_view utf8, const TextStyle& style, int depth) {
    items_.push_back({Item::Kind::Text, rect, style.color, depth, 0, std::string(utf8), style,
                      clips_.empty() ? std::nullopt : std::optional(clips_.back())});
}

Vec2 GlCanvas::measureText(std::string_view utf8, const TextStyle& style, float maxWidth) {
    return fonts_.measure(utf8, style, maxWidth);
}

// A nested clip can only narrow the one around it: with x 0..100 on top, pushing x 50..150 leaves
// 50..100. intersect() always returns a value here, so the dereference holds.
void GlCanvas::pushClip(const Rect& rect) {
    clips_.push_back(*intersect(clips_.empty() ? std::nullopt : std::optional(clips_.back()), rect));
}

void GlCanvas::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

// The pointers lead into items_, so a further submission or the end of draw() makes them invalid.
// The stable sort is what keeps submission order among equal depths.
std::vector<const GlCanvas::Item*> GlCanvas::drawOrder() const {
    std::vector<const Item*> order;
    order.reserve(items_.size());
    for (const Item& item : items_) order.push_back(&item);
    std::stable_sort(order.begin(), order.end(), [](const Item* a, const Item* b) { return a->depth < b->depth; });
    return order;
}

// The key holds what changes the pixels of the image. Colour is left out because glyphs are
// rendered white and tinted by quad(), so one image serves a text in several colours.
const GlTextures::Texture& GlCanvas::textTexture(const Item& item) {
    // Text that does not wrap gets 0 here, so a change of its rectangle's width does not make a
    // new image.
    const float wrapWidth = item.style.wrap ? item.rect.w : 0;
    const std::string key = item.style.font + "|" + std::to_string(item.style.size) + "|" + std::to_string(wrapWidth) +
                            "|" + std::to_string(static_cast<int>(item.style.align)) + "|" + std::to_string(item.style.outline) + "|" +
                            item.content;
    auto it = textCache_.find(key);
    if (it == textCache_.end())
        it = textCache_.emplace(key, TextTexture{GlTextures::upload(fonts_.render(item.content, item.style, wrapWidth)), frame_}).first;
    it->second.lastFrame = frame_;
    return it->second.texture;
}

// The radius is cut to half the shorter side: a 100 x 20 rectangle asked for 30 gets 10. With no
// radius left the square program draws it, and the size and radius uniforms are not set.
void GlCanvas::quad(const Rect& rect, const GlTextures::Texture& texture, Color color, float radius) {
    radius = std::min(radius, std::min(rect.w, rect.h) / 2);
    const Program& p = radius > 0 ? rounded_ : square_;
    if (current_ != &p) {
        glUseProgram(p.id);
        current_ = &p;
    }
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glUniform4f(p.rect, rect.x, rect.y, rect.w, rect.h);
    glUniform4f(p.uvRect, 0, 0, 1, 1);
    glUniform4f(p.color, color.r, color.g, color.b, color.a);
    if (&p == &rounded_) {
        glUniform2f(p.size, rect.w, rect.h);
        glUniform1f(p.radius, radius);
    }
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++drawCalls_;
}

// For a height of 600, fills over rows 500..600 and 400..520 join into 400..600 and give 200. A
// fill that its clip cuts is left out whole, so the answer may be too small but does not count
// rows that the clip leaves open.
int GlCanvas::opaqueBottomRows(int width, int height) const {
    // Pixel rows from the top, [top, bottom), of each full-width opaque fill, as clearRect fills them.
    const auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
    std::vector<std::pair<int, int>> bands;
    for (const Item& item : items_) {
        // Anything that is not a fill, blends, or has rounded corners may let the scene show
        // through.
        if (item.kind != Item::Kind::Fill || item.color.a < 1 || item.cornerRadius > 0) continue;
        const Rect& r = item.rect;
        const std::optional<Rect>& c = item.clip;
        if (c && (c->x > r.x || c->y > r.y || c->x + c->w < r.x + r.w || c->y + c->h < r.y + r.h)) continue;  // cut
        if (first(r.x) > 0 || first(r.x + r.w) < width) continue;
        bands.emplace_back(first(r.y), first(r.y + r.h));
    }
    // The covered run that reaches the bottom edge, growing upwards through overlapping bands.
    int top = height;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [from, to] : bands)
            if (from < top && to >= top) {
                top = std::max(from, 0);
                grew = true;
            }
    }
    return height - top;
}

// Scissor rows count from the bottom, so y is flipped: in a window 600 high, y 10 with height 20
// becomes rows 570..590.
void GlCanvas::clearRect(const Rect& rect, const std::optional<Rect>& clip, Color color, int height) {
    // A quad covers the pixels whose centres lie inside it, from ceil(edge - 0.5) on each axis;
    // a clip is the scissor box that draw() sets for it.
    const auto first = [](float edge) { return static_cast<GLint>(std::ceil(edge - 0.5f)); };
    const float h = static_cast<float>(height);
    GLint x0 = first(rect.x), x1 = first(rect.x + rect.w), y0 = first(h - rect.y - rect.h), y1 = first(h - rect.y);
    if (clip) {
        // The same floor and ceil as the scissor call in draw(), so a fill ends at the same pixels
        // whether it is cleared or drawn as a quad.
        const auto cx = static_cast<GLint>(std::floor(clip->x)), cy = static_cast<GLint>(std::floor(h - clip->y - clip->h));
        x0 = std::max(x0, cx);
        x1 = std::min(x1, cx + static_cast<GLint>(std::ceil(clip->w)));
        y0 = std::max(y0, cy);
        y1 = std::min(y1, cy + static_cast<GLint>(std::ceil(clip->h)));
    }
    // Nothing is left to fill, and glScissor rejects negative sizes.
    if (x1 <= x0 || y1 <= y0) return;
    glEnable(GL_SCISSOR_TEST);
    // The test stays on with this box after the call; draw() sets the scissor state anew for the
    // next item.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClearColor(color.r, color.g, color.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ++drawCalls_;
}

void GlCanvas::draw(int width, int height) {
    ++frame_;
    drawCalls_ = 0;
    // Items carry their own clip, so the stack can go; a push without its pop does not reach the
    // next frame.
    clips_.clear();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque window stays opaque: source alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Program* p : {&rounded_, &square_}) {
        glUseProgram(p->id);
        glUniform2f(p->screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(p->texture, 0);
    }
    // The loop above bound square_ last. current_ must match the bound program, or quad() would
    // skip a switch it needs.
    current_ = &square_;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    for (const Item* item : drawOrder()) {
        if (item->clip) {
            const Rect& c = *item->clip;
            if (c.w <= 0 || c.h <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(std::floor(c.x)), static_cast<GLint>(std::floor(static_cast<float>(height) - c.y - c.h)),
                      static_cast<GLsizei>(std::ceil(c.w)), static_cast<GLsizei>(std::ceil(c.h)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        switch (item->kind) {
            case Item::Kind::Fill:
                if (item->color.a >= 1 && item->cornerRadius <= 0) clearRect(item->rect, item->clip, item->color, height);
                else quad(item->rect, textures_.white(), item->color, item->cornerRadius);
                break;
            case Item::Kind::Image: {
                const auto& t = textures_.image(item->content, static_cast<int>(std::lround(item->rect.w)),
                                                static_cast<int>(std::lround(item->rect.h)));
                // The placeholder ignores the tint, which could otherwise hide it.
                quad(item->rect, t, t.placeholder ? Color{1, 1, 1, 1} : item->color, 0);
                break;
            }
            case Item::Kind::Text: {
                if (item->content.empty()) break;
                if (!fonts_.usable(item->style)) {
                    const Vec2 size = fonts_.measure(item->content, item->style, item->style.wrap ? item->rect.w : 0);
                    quad({item->rect.x, item->rect.y + (item->rect.h - size.y) / 2, std::min(size.x, item->rect.w), size.y},
                         textures_.magenta(), {1, 1, 1, 1}, 0);
                    break;
                }
                const auto& t = textTexture(*item);
                const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
                // An outline pads the image: the glyphs stay where they would be without it.
                const float pad = static_cast<float>(FontLibrary::outlinePadding(item->style));
                // The image is wider than its glyphs by pad on both sides. Right-aligned in x
                // 100..150 with pad 2, an image 24 wide starts at 128, so its glyphs cover
                // 130..150. Centring needs no correction.
                const float x = item->style.align == TextAlign::Center ? item->rect.x + (item->rect.w - w) / 2
                              : item->style.align == TextAlign::Right  ? item->rect.x + item->rect.w - w + pad
                                                                       : item->rect.x - pad;
                // Whole pixel positions match texels to pixels one to one; between them the linear
                // filter would blur the glyphs.
                quad({std::round(x), std::round(item->rect.y + (item->rect.h - h) / 2), w, h}, t, item->style.color, 0);
                break;
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    items_.clear();
    // This runs after the drawing, so the images used in this frame have a gap of 0 and stay.
    for (auto it = textCache_.begin(); it != textCache_.end();) {
        if (frame_ - it->second.lastFrame > kTextKeptFrames) {
            GlTextures::destroy(it->second.texture);
            it = textCache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
