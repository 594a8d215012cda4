#pragma once
// Image files as RGBA pixels (PNG and JPEG through stb_image; SVG drawn at the size asked for by
// SDL2_image in the SDL module, modules/SdlModule.h, loaded on the first SVG), and PNG files
// written from pixels (screenshots, through stb_image_write). A headless run that reads only PNG
// files never loads the SDL module.
//
//   engine::ImagePixels img = engine::readImage("/content/Resources/Image/info.svg", 64, 64);
//   engine::writePng("shot.png", img);
//
// Rows run top to bottom, 4 bytes a pixel in the order R, G, B, A. Main thread only.

#include "platform/log/Log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ImagePixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads an image file. An SVG is drawn at width x height when both are > 0, else at its own
// size; other files keep their size. Throws engine::Exception naming the file.
ImagePixels readImage(const std::string& file, int width = 0, int height = 0);
// Decodes an image held in memory (PNG, JPEG or SVG at its own size). Throws engine::Exception
// whose text names `name` and says why.
ImagePixels decodeImage(std::string_view encoded, const std::string& name);
// Writes the pixels as a PNG file. Throws engine::Exception naming the file.
void writePng(const std::string& file, const ImagePixels& image);

// The file of an image resource ("Image/info": .png, .jpg or .svg under the resources folder),
// or none.
std::optional<std::string> findImageResource(std::string_view resourcePath);
bool isSvgFile(std::string_view file);

}  // namespace engine
