// Fonts and the fallback chain, measured without a window.
#include "platform/render/Fonts.h"

#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {
using namespace engine;

// Checks which font of the fallback chain draws a character, how large a text is measured and the
// pixels it renders to. The fixture installs a temporary resources folder, through which named
// fonts are looked up, and a memory log sink in which a test can count reports. The last test uses
// the game's content folder instead, so it installs and clears the resources itself. Font indices
// are positions in the chain, which depends on the fonts installed on the system.
class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        log::setTerminal(false);
        log::addSink(sink);
        // The folder has to exist before a test writes a pointer file into it, because an ofstream
        // does not create directories.
        std::filesystem::create_directories(folder / "Resources" / "Fonts");
        setResources(std::make_shared<Resources>(folder.path().string()));
    }
    void TearDown() override {
        setResources(nullptr);
        log::removeSink(sink);
        log::setTerminal(true);
    }
    std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
    engine::test::TempFolder folder{"fonts"};
    FontLibrary fonts;
};

TEST_F(Fonts, EachScriptIsDrawnByTheFirstFontOfTheChainThatHasIt) {
    struct Case {
        char32_t codePoint;
        int font;  // 0 DejaVu Sans, 1 Nanum Gothic, 2 Droid Sans Fallback
        const char* what;
    };
    const TextStyle style;
    for (const Case& c : {Case{U'A', 0, "Latin"}, Case{U'\u0416', 0, "Cyrillic"}, Case{U'\u03A9', 0, "Greek"},
                          Case{U'\uD55C', 1, "Hangul"}, Case{U'\u4EEC', 2, "simplified Chinese"},
                          Case{U'\u8FBC', 2, "a kanji made in Japan"}})
        EXPECT_EQ(fonts.fontIndexFor(c.codePoint, style), c.font) << c.what;
}

TEST_F(Fonts, MixedScriptsMeasureWiderThanEachPartAndWrapIntoLines) {
    const TextStyle style{.font = "", .size = 24};
    const Vec2 latin = fonts.measure("Play", style);
    const Vec2 mixed = fonts.measure("Play \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xE4\xBB\xAC", style);
    EXPECT_GT(latin.x, 30);
    EXPECT_EQ(latin.y, 24);
    EXPECT_GT(mixed.x, latin.x + 40) << "the Korean and Chinese glyphs have width";
    const Vec2 wrapped = fonts.measure("one two three four five six", style, 90);
    EXPECT_LE(wrapped.x, 90);
    // Each line is as high as the font size, so a height of at least 72 means the 90 pixel limit
    // broke the text into three lines or more.
    EXPECT_GE(wrapped.y, 24 * 3);
    EXPECT_EQ(fonts.measure("one\ntwo", style).y, 48);
    const ImagePixels img = fonts.render("Play", style);
    EXPECT_EQ(img.width, static_cast<int>(std::ceil(latin.x)));
    EXPECT_EQ(img.height, 24);
    int covered = 0;
    // Starting at byte 3 and stepping by 4 reads the alpha bytes alone. The count shows that
    // glyphs were really drawn, not just an image of the right size allocated.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) covered += img.rgba[i] > 128;
    EXPECT_GT(covered, 40);
}

TEST_F(Fonts, AnOutlinedTextStandsWhiteOnADarkRimInAnImagePaddedOnEverySide) {
    const TextStyle plainStyle{.font = "", .size = 32};
    TextStyle outlinedStyle = plainStyle;
    outlinedStyle.outline = 2;
    const ImagePixels plain = fonts.render("I", plainStyle), outlined = fonts.render("I", outlinedStyle);
    const int pad = FontLibrary::outlinePadding(outlinedStyle);
    ASSERT_EQ(pad, 3);
    ASSERT_EQ(outlined.width, plain.width + 2 * pad);
    ASSERT_EQ(outlined.height, plain.height + 2 * pad);
    // The row length comes from the image passed in, because the plain and the padded image differ
    // in width.
    const auto at = [](const ImagePixels& img, int x, int y) {
        return &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
    };
    // Along the middle row: the glyph's stem, then the rim just beside it, then nothing.
    const int y = plain.height / 2;
    // Both are columns of the plain image, and adding pad gives the same place in the outlined
    // one. With pad 3, right + pad + 2 is two pixels past the last solid column.
    int stem = -1, right = -1;
    for (int x = 0; x < plain.width; ++x)
        if (at(plain, x, y)[3] > 200) {
            if (stem < 0) stem = x;
            right = x;
        }
    ASSERT_GE(stem, 0) << "the I has a stem across the middle row";
    const std::uint8_t* inside = at(outlined, stem + pad, y + pad);
    EXPECT_GT(inside[0], 200) << "the glyph stays white";
    const std::uint8_t* beside = at(outlined, right + pad + 2, y + pad);
    EXPECT_LT(beside[0], 60) << "dark beside the glyph";
    EXPECT_GT(beside[3], 150) << "and opaque enough to read against a bright sky";
    EXPECT_EQ(at(outlined, outlined.width - 1, y + pad)[3], 0) << "clear at the padded edge, past the rim";
    EXPECT_EQ(FontLibrary::outlinePadding(plainStyle), 0);
}

TEST_F(Fonts, ANamedFontComesFromTheResourcesOrFromAPointerFileAndAMissingOneIsReportedOnce) {
    std::ofstream(folder / "Resources" / "Fonts" / "font.font") << "/usr/share/fonts/truetype/nanum/NanumGothic.ttf\n";
    const TextStyle korean{.font = "Fonts/font"};
    EXPECT_TRUE(fonts.usable(korean));
    EXPECT_EQ(fonts.fontIndexFor(U'A', korean), 0) << "the named font comes first";
    const TextStyle missing{.font = "Fonts/none"};
    EXPECT_FALSE(fonts.usable(missing));
    // This call and the measuring after it meet the same missing name again, so the single error
    // counted below shows that the failure is remembered.
    EXPECT_FALSE(fonts.usable(missing));
    EXPECT_GT(fonts.measure("still measured", missing).x, 50) << "measured with the rest of the chain";
    int errors = 0;
    for (const auto& m : sink->messages()) errors += m.find("Fonts/none") != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(fonts.usable({.font = "../outside"})) << "a path that leaves the resources folder is not opened";
}

TEST(ShippedFonts, TheKoreanFontResourceNamesAFontOfTheSystem) {
    setResources(std::make_shared<Resources>(GAME_CONTENT_DIR));
    FontLibrary fonts;
    EXPECT_TRUE(fonts.usable({.font = "Fonts/font"}));
    EXPECT_EQ(fonts.fontIndexFor(U'\uD55C', {.font = "Fonts/font"}), 0) << "Nanum draws Hangul itself";
    // Nanum also carries common ideographs, in a weight of its own: a Chinese or Japanese line
    // takes all of its ideographs from the CJK font, the last of the chain, so it never mixes faces.
    for (const char32_t ideograph : {U'\u4E2D', U'\u6E38', U'\u786E', U'\u3042'}) {
        // Naming Nanum puts it ahead of DejaVu and leaves Droid at index 2, so both expectations
        // give the same number. The cast is there because C++20 deletes stream output of char32_t.
        EXPECT_EQ(fonts.fontIndexFor(ideograph, {.font = "Fonts/font"}), 2) << static_cast<int>(ideograph);  // Nanum, DejaVu, Droid
        EXPECT_EQ(fonts.fontIndexFor(ideograph, {}), 2) << static_cast<int>(ideograph);
    }
    setResources(nullptr);
}

}  // namespace
