// An image resource as the renderer reads it: found by its resource path ("UI/fuzz": .png, .jpg or
// .svg, the first byte of the input picks which) and decoded to pixels, an SVG at a widget's size
// and at its own. The decoder is SDL2_image's (not instrumented for coverage); what is checked is
// our side: the pixels match the size reported, and a file that cannot be read is an error naming it.
#include "FuzzSupport.h"

#include "platform/render/Images.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kFiles[] = {"Resources/UI/fuzz.png", "Resources/UI/fuzz.jpg", "Resources/UI/fuzz.svg"};
    static fuzz::ContentOverlay content({kFiles[0], kFiles[1], kFiles[2]});
    static const bool ready = [] {
        fuzz::quietLog();
        engine::setResources(std::make_shared<engine::Resources>(content.root().string()));
        for (std::size_t i = 0; i < 3; ++i) content.restore(i);  // none shipped: removed
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::size_t which = data[0] % 3;
    content.write(fuzz::text(data + 1, size - 1), which);
    const std::optional<std::string> file = engine::findImageResource("UI/fuzz");
    if (!file) fuzz::fail("the image resource was not found");
    for (const auto& [w, h] : {std::pair{64, 64}, std::pair{0, 0}}) {
        try {
            const engine::ImagePixels pixels = engine::readImage(*file, engine::isSvgFile(*file) ? w : 0, h);
            if (pixels.width <= 0 || pixels.height <= 0 ||
                pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4)
                fuzz::fail("pixels that do not match the size reported");
        } catch (const engine::Exception& e) {
            if (std::string_view(e.what()).find("fuzz.") == std::string_view::npos) fuzz::fail(std::string("an error that does not name the file: ") + e.what());
        }
    }
    std::error_code ec;
    std::filesystem::remove(content.path(kFiles[which]), ec);
    return 0;
}
