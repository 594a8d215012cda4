#include "platform/render/Images.h"

#include "platform/resources/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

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

// The largest side, in pixels, of an image drawn at its own size.
constexpr float kMaxImageSide = 4096;

// The value of an attribute of the root <svg ...> tag, or none.
std::optional<std::string> svgAttribute(const std::string& tag, const char* name) {
    const std::regex pattern(std::string("\\s") + name + "\\s*=\\s*(\"([^\"]*)\"|'([^']*)')");
    std::smatch m;
    if (!std::regex_search(tag, m, pattern)) return std::nullopt;
    return m[2].matched ? m[2].str() : m[3].str();
}

// A length in plain numbers or pixels ("64", "64px"); none for anything relative ("100%", "4em").
std::optional<float> svgLength(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    float value = 0;
    if (!(in >> value)) return std::nullopt;
    std::string unit;
    in >> unit;
    if (!unit.empty() && unit != "px") return std::nullopt;
    return value;
}

// An SVG drawn at its own size takes the size its root element declares (width and height, else
// the viewBox); without one the rasteriser would use the extent of its shapes, which a damaged file
// can make gigabytes large. So the declared size is required and bounded.
void checkSvgOwnSize(std::string_view svg, const std::string& name) {
    const std::size_t start = svg.find("<svg");
    const std::size_t end = start == std::string_view::npos ? start : svg.find('>', start);
    if (end == std::string_view::npos) throw Exception("cannot read image " + name + ": no <svg> element");
    const std::string tag(svg.substr(start, end - start));
    float w = 0, h = 0;
    const std::optional<float> width = svgLength(svgAttribute(tag, "width"));
    const std::optional<float> height = svgLength(svgAttribute(tag, "height"));
    if (width && height) {
        w = *width;
        h = *height;
    } else if (const std::optional<std::string> box = svgAttribute(tag, "viewBox")) {
        std::string numbers = *box;
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream in(numbers);
        float x = 0, y = 0;
        if (!(in >> x >> y >> w >> h)) w = h = 0;
    } else {
        throw Exception("cannot read image " + name + ": an SVG drawn at its own size needs a width and height or a viewBox");
    }
    if (!(std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w <= kMaxImageSide && h <= kMaxImageSide))
        throw Exception("cannot read image " + name + ": its declared size is not between 1 and " +
                        std::to_string(static_cast<int>(kMaxImageSide)) + " pixels a side");
}

std::string readWholeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Exception("cannot read image " + file + ": cannot open it");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool looksLikeSvg(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, 1024);
    return head.find("<svg") != std::string_view::npos;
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
        const bool sized = width > 0 && height > 0;
        if (sized && (width > kMaxImageSide || height > kMaxImageSide))
            throw Exception("cannot read image " + file + ": " + std::to_string(width) + "x" + std::to_string(height) +
                            " is larger than " + std::to_string(static_cast<int>(kMaxImageSide)) + " pixels a side");
        if (!sized) checkSvgOwnSize(readWholeFile(file), file);
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        if (!rw) throw Exception("cannot read image " + file + ": " + SDL_GetError());
        surface = sized ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw);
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

ImagePixels decodeImage(std::string_view encoded, const std::string& name) {
    initImageLibrary();
    if (encoded.empty()) throw Exception("cannot read image " + name + ": no data");
    if (encoded.size() > static_cast<std::size_t>(INT32_MAX)) throw Exception("cannot read image " + name + ": too large");
    if (looksLikeSvg(encoded)) checkSvgOwnSize(encoded, name);
    SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
    if (!rw) throw Exception("cannot read image " + name + ": " + SDL_GetError());
    SDL_Surface* surface = IMG_Load_RW(rw, /*freesrc*/ 1);
    if (!surface) throw Exception("cannot read image " + name + ": " + IMG_GetError());
    if (surface->w <= 0 || surface->h <= 0) {
        SDL_FreeSurface(surface);
        throw Exception("cannot read image " + name + ": it has no pixels");
    }
    return toPixels(surface, name);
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
