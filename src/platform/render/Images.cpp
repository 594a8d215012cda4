#include "platform/render/Images.h"

#include "platform/resources/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

void initImageLibrary() {
    static const bool ready = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)ready;
}

ImagePixels toPixels(SDL_Surface* surface, const std::string& file) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    SDL_FreeSurface(surface);
    if (!rgba) throw Exception("cannot read image " + file + ": " + SDL_GetError());
    ImagePixels out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace

bool isSvgFile(std::string_view file) {
    if (file.size() < 4) return false;
    std::string ext(file.substr(file.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

ImagePixels readImage(const std::string& file, int width, int height) {
    initImageLibrary();
    SDL_Surface* surface = nullptr;
    if (isSvgFile(file)) {
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        if (!rw) throw Exception("cannot read image " + file + ": " + SDL_GetError());
        surface = width > 0 && height > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw);
        SDL_RWclose(rw);
    } else {
        surface = IMG_Load(file.c_str());
    }
    if (!surface) throw Exception("cannot read image " + file + ": " + IMG_GetError());
    if (surface->w <= 0 || surface->h <= 0) {
        SDL_FreeSurface(surface);
        throw Exception("cannot read image " + file + ": it has no pixels");
    }
    return toPixels(surface, file);
}

void writePng(const std::string& file, const ImagePixels& image) {
    initImageLibrary();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) throw Exception("cannot write " + file + ": " + SDL_GetError());
    const int status = IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    if (status != 0) throw Exception("cannot write " + file + ": " + IMG_GetError());
}

std::optional<std::string> findImageResource(std::string_view resourcePath) {
    try {
        return resources().findFile(resourcePath, ResourceKind::Image);
    } catch (const ResourcePathError&) {
        return std::nullopt;
    }
}

}  // namespace engine
