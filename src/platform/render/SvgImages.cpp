// SVG images drawn by SDL2_image (its vector rasteriser), inside the SDL module. Images.cpp checks
// the declared size first.
#include "platform/modules/SdlModule.h"
#include "platform/render/Images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

// A width or height of 0 or less selects the size the SVG itself declares. The size check comes
// first because SDL takes the length as an int.
ImagePixels decodeSvgWithSdl(std::string_view svg, const std::string& name, int width, int height) {
    if (svg.size() > static_cast<std::size_t>(INT32_MAX)) throw Exception("cannot read image " + name + ": too large");
    // The stream reads svg in place, so the view must stay valid until the close below. SDL
    // refuses a zero length, so empty input throws here.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) throw Exception("cannot read image " + name + ": " + SDL_GetError());
    SDL_Surface* surface = width > 0 && height > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw);
    // Closed before the result is checked, so that a failed load releases the stream too.
    SDL_RWclose(rw);
    if (!surface) throw Exception("cannot read image " + name + ": " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    SDL_FreeSurface(surface);
    if (!rgba) throw Exception("cannot read image " + name + ": " + SDL_GetError());
    ImagePixels out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because pitch, the surface's bytes per row, may exceed width * 4;
    // the output is tightly packed.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace engine
