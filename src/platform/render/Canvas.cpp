/*
 * Holds the one canvas that drawing code reaches through canvas(), and gives the canvas that draws
 * nothing a text size estimated from a count of code points.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::shared_ptr<Canvas>& slot() {
    static std::shared_ptr<Canvas> current = std::make_shared<NullCanvas>();
    return current;
}

// Code points in UTF-8 text: every byte that does not continue a sequence starts one.
std::size_t codePoints(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Vec2 NullCanvas::measureText(std::string_view utf8, const TextStyle& style, float maxWidth) {
    const float width = static_cast<float>(codePoints(utf8)) * style.size * 0.55f;
    if (maxWidth <= 0 || width <= maxWidth) return {width, style.size};
    // 20 code points at size 24 are 264 wide, so a maxWidth of 100 gives 3 lines and a height of
    // 72.
    const float lines = std::ceil(width / maxWidth);
    return {maxWidth, style.size * lines};
}

Canvas& canvas() { return *slot(); }

void setCanvas(std::shared_ptr<Canvas> canvas) { slot() = canvas ? std::move(canvas) : std::make_shared<NullCanvas>(); }

}  // namespace engine
