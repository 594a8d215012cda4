// A font pointer file as the renderer's font loading resolves it: "Fonts/fuzz.font" under the
// resources folder (no .ttf or .otf of that name), whose first line names the font file to use.
// A fresh font library per input resolves the style's font "Fonts/fuzz" and measures and draws a
// line with it, wrapped and not; what it names is then opened by SDL2_ttf (FreeType, not
// instrumented for coverage). Checked: a font that cannot be used still measures and draws (with
// the rest of the chain), and the pixels match the size reported.
#include "FuzzSupport.h"

#include "platform/render/Fonts.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ContentOverlay content({"Resources/Fonts/fuzz.font"});
    static const bool ready = [] {
        fuzz::quietLog();
        engine::setResources(std::make_shared<engine::Resources>(content.root().string()));
        return true;
    }();
    (void)ready;
    content.write(fuzz::text(data, size));
    engine::FontLibrary fonts;
    engine::TextStyle style;
    style.font = "Fonts/fuzz";
    style.size = 20;
    (void)fonts.usable(style);
    for (const float width : {0.0f, 40.0f}) {
        const engine::Vec2 measured = fonts.measure("Play Ω", style, width);
        if (!(measured.x >= 0) || !(measured.y > 0)) fuzz::fail("a measure that is negative or empty");
        const engine::ImagePixels pixels = fonts.render("Play Ω", style, width);
        if (pixels.width <= 0 || pixels.height <= 0 ||
            pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4)
            fuzz::fail("pixels that do not match the size reported");
    }
    return 0;
}
