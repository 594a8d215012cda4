#include "platform/render/Images.h"

#include "platform/resources/Resources.h"

#include "platform/modules/SdlModule.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace engine {

namespace {

// The largest side, in pixels, of a PNG or JPEG file.
constexpr int kMaxRasterSide = 16384;

// Pixels as stb_image gives them (4 channels asked for), or an error naming `name`.
ImagePixels decodeRaster(std::string_view encoded, const std::string& name) {
    if (encoded.size() > static_cast<std::size_t>(INT32_MAX)) throw Exception("cannot read image " + name + ": too large");
    int width = 0, height = 0, channels = 0;
    // The size first: a small damaged file can announce a picture of gigabytes.
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()), &width,
                              &height, &channels) &&
        (width > kMaxRasterSide || height > kMaxRasterSide))
        throw Exception("cannot read image " + name + ": " + std::to_string(width) + "x" + std::to_string(height) +
                        " is larger than " + std::to_string(kMaxRasterSide) + " pixels a side");
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()),
                                            &width, &height, &channels, 4);
    if (!pixels) throw Exception("cannot read image " + name + ": " + stbi_failure_reason());
    ImagePixels out;
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    if (width <= 0 || height <= 0) throw Exception("cannot read image " + name + ": it has no pixels");
    return out;
}

// An SVG drawn by the SDL module, at width x height or (0 x 0) at its own size.
ImagePixels decodeVector(std::string_view svg, const std::string& name, int width, int height) {
    const SdlModule* module = nullptr;
    try {
        module = &sdlModule();
    } catch (const ModuleError& e) {
        throw Exception("cannot read image " + name + ": " + e.what());
    }
    ImagePixels out = module->decodeSvg(svg, name, width, height);
    if (out.width <= 0 || out.height <= 0) throw Exception("cannot read image " + name + ": it has no pixels");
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
    if (!isSvgFile(file)) return decodeRaster(readWholeFile(file), file);
    const bool sized = width > 0 && height > 0;
    if (sized && (width > kMaxImageSide || height > kMaxImageSide))
        throw Exception("cannot read image " + file + ": " + std::to_string(width) + "x" + std::to_string(height) +
                        " is larger than " + std::to_string(static_cast<int>(kMaxImageSide)) + " pixels a side");
    const std::string svg = readWholeFile(file);
    if (!sized) checkSvgOwnSize(svg, file);
    return decodeVector(svg, file, sized ? width : 0, sized ? height : 0);
}

ImagePixels decodeImage(std::string_view encoded, const std::string& name) {
    if (encoded.empty()) throw Exception("cannot read image " + name + ": no data");
    if (!looksLikeSvg(encoded)) return decodeRaster(encoded, name);
    checkSvgOwnSize(encoded, name);
    return decodeVector(encoded, name, 0, 0);
}

void writePng(const std::string& file, const ImagePixels& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        throw Exception("cannot write " + file + ": the image has no pixels or the wrong number of them");
    if (stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0)
        throw Exception("cannot write " + file + ": " + std::strerror(errno));
}

std::optional<std::string> findImageResource(std::string_view resourcePath) {
    try {
        return resources().findFile(resourcePath, ResourceKind::Image);
    } catch (const ResourcePathError&) {
        return std::nullopt;
    }
}

}  // namespace engine
