/*
 * Supplies the null renderer's picture: zeroed pixels with alpha raised to 255, so that it is
 * opaque black.
 */
#include "platform/render/Renderer.h"

namespace engine {

ImagePixels NullRenderer::readPixels(int width, int height) const {
    ImagePixels black;
    // A negative size becomes 0; cast to size_t it would turn huge.
    black.width = width > 0 ? width : 0;
    black.height = height > 0 ? height : 0;
    black.rgba.assign(static_cast<std::size_t>(black.width) * static_cast<std::size_t>(black.height) * 4, 0);
    for (std::size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
    return black;
}

}  // namespace engine
