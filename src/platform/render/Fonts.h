#pragma once
// Text through SDL2_ttf with one fallback chain, so that localized text never shows empty boxes:
// the font a style names first, then DejaVu Sans (Latin, Greek, Cyrillic), Nanum Gothic (Korean)
// and Droid Sans Fallback (Japanese, Chinese). Each character is drawn with the first font of the
// chain that has it.
//
// A font resource path ("Fonts/font") names a .ttf or .otf file under the resources folder, or a
// small text file "<path>.font" that holds the absolute path of a font file of the system (big
// fonts are not committed). A font that cannot be found or read is reported once, naming the
// file; text in it is measured with the rest of the chain and drawn as a magenta box.
//
//   engine::FontLibrary fonts;
//   engine::Vec2 size = fonts.measure("Play", style);
//   engine::TextImage img = fonts.render("Play", style, 0);   // white glyphs, alpha = coverage
//
// Main thread only.

#include "platform/core/Math.h"
#include "platform/render/Canvas.h"
#include "platform/render/Images.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The system fonts of the default chain, in order.
const std::vector<std::string>& defaultFontChain();

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Size of the text on one line, or wrapped at maxWidth when > 0 (lines of style.size pixels).
    Vec2 measure(std::string_view utf8, const TextStyle& style, float maxWidth = 0);
    // The text drawn white on transparent, wrapped at maxWidth when > 0.
    // With style.outline the image grows by outlinePadding(style) on every side, and the glyphs
    // (white) stand on a dark rim of that width.
    ImagePixels render(std::string_view utf8, const TextStyle& style, float maxWidth = 0);
    static int outlinePadding(const TextStyle& style);
    // False when the style's font could not be found or read (it is drawn as a placeholder).
    bool usable(const TextStyle& style);
    // Which chain entry (0 = the style's font or the first default) draws a code point; -1: none.
    int fontIndexFor(char32_t codePoint, const TextStyle& style);

private:
    struct Face;
    struct Run {
        Face* face;
        std::string text;
    };
    struct Chain {
        bool usable = true;
        std::vector<std::string> files;
    };
    const Chain& chainFor(const std::string& font);
    Face* face(const std::string& file, int pixelSize);
    // The chain's font that draws a code point (its index), or -1 when none has it.
    int pick(const Chain& chain, int size, char32_t codePoint);
    std::vector<Run> runs(std::string_view utf8, const TextStyle& style);
    float lineWidth(std::string_view utf8, const TextStyle& style);
    std::vector<std::string> lines(std::string_view utf8, const TextStyle& style, float maxWidth);

    std::map<std::string, Chain> chains_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
    std::map<std::string, bool> unreadable_;  // files reported once
};

}  // namespace engine
