// The headless GUI's fonts: laid out by our metrics-only builder, every glyph must measure exactly
// as ImGui's own rasterising builder makes it, or headless layouts would differ from drawn ones.
#include "platform/gui/GlyphMetrics.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Pairs of first and last code point, both inclusive, closed by a zero. ImGui keeps the pointer
// instead of copying the array, so it has to outlive the atlas build. The ranges cover the
// Cyrillic letters, curly quotes, dash and ellipsis in the sample texts.
const ImWchar kGuiRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0400, 0x052F, 0x2010, 0x205E, 0};

struct Case {
    std::string file;  // empty: ImGui's own default font
    // Used only for fonts loaded from a file; the default font keeps ImGui's own configuration.
    int oversampleH;
    float size;
};

// Makes the same atlas with either builder, so that the builder is the only difference between two
// results. The caller owns the atlas and releases it with IM_DELETE.
ImFontAtlas* build(const Case& c, bool metricsOnly) {
    auto* atlas = IM_NEW(ImFontAtlas)();
    if (c.file.empty()) {
        atlas->AddFontDefault();
    } else {
        ImFontConfig config;
        config.OversampleH = c.oversampleH;
        atlas->AddFontFromFileTTF(c.file.c_str(), c.size, &config, kGuiRanges);
    }
    // Has to be set before the texture is requested below, because that request is what starts the
    // build.
    if (metricsOnly) atlas->FontBuilderIO = engine::gui::glyphMetricsBuilder();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Called for its side effect: ImGui builds an atlas that is not built yet when its pixels are
    // asked for. The pixels and size are not used.
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    return atlas;
}

TEST(GlyphMetrics, EveryGlyphMeasuresAsTheRasterisingBuilderMakesIt) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    ASSERT_TRUE(std::filesystem::exists(dejavu));
    const std::vector<std::string> texts = {"Log console", "Ошибка: файл не найден", "Zoë’s “quoted” — dash…",
                                            "a fairly long line of text that has to wrap somewhere in the middle", ""};
    for (const Case& c : std::vector<Case>{{dejavu, 1, 48}, {bold, 1, 48}, {dejavu, 3, 20}, {"", 1, 13}}) {
        ImFontAtlas* drawn = build(c, false);
        ImFontAtlas* measured = build(c, true);
        ASSERT_TRUE(measured->IsBuilt()) << c.file;
        const ImFont& a = *drawn->Fonts[0];
        const ImFont& b = *measured->Fonts[0];
        const std::string what = (c.file.empty() ? "default font" : c.file) + " x" + std::to_string(c.oversampleH);
        EXPECT_EQ(a.FontSize, b.FontSize) << what;
        EXPECT_EQ(a.Ascent, b.Ascent) << what;
        EXPECT_EQ(a.Descent, b.Descent) << what;
        EXPECT_EQ(a.FallbackAdvanceX, b.FallbackAdvanceX) << what;
        EXPECT_EQ(a.FallbackChar, b.FallbackChar) << what;
        EXPECT_EQ(a.EllipsisChar, b.EllipsisChar) << what;
        // Equal counts, together with finding each drawn glyph in the measured font, also rule out
        // extra glyphs. Stops the test on a mismatch.
        ASSERT_EQ(a.Glyphs.Size, b.Glyphs.Size) << what;
        for (const ImFontGlyph& g : a.Glyphs) {
            // The lookup without fallback returns null for a missing glyph, where the ordinary one
            // would substitute the fallback glyph and hide the gap.
            const ImFontGlyph* m = b.FindGlyphNoFallback(static_cast<ImWchar>(g.Codepoint));
            ASSERT_NE(m, nullptr) << what << ": U+" << std::hex << g.Codepoint;
            EXPECT_EQ(g.AdvanceX, m->AdvanceX) << what << ": U+" << std::hex << g.Codepoint;
            EXPECT_EQ(g.Visible, m->Visible) << what << ": U+" << std::hex << g.Codepoint;
            EXPECT_FLOAT_EQ(g.X0, m->X0) << what << ": U+" << std::hex << g.Codepoint;
            EXPECT_FLOAT_EQ(g.Y0, m->Y0) << what << ": U+" << std::hex << g.Codepoint;
            EXPECT_FLOAT_EQ(g.X1, m->X1) << what << ": U+" << std::hex << g.Codepoint;
            EXPECT_FLOAT_EQ(g.Y1, m->Y1) << what << ": U+" << std::hex << g.Codepoint;
        }
        for (const std::string& text : texts)
            for (float size : {13.0f, 16.0f, 27.5f})
                for (float wrap : {0.0f, 150.0f}) {
                    // Sizes other than the one the font was built at scale its metrics, so this
                    // also checks the scaled sums. A wrap width of 0 turns wrapping off, while 150
                    // makes line breaks depend on the summed advances, where a small error could
                    // move a word and change the height.
                    const ImVec2 x = a.CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
                    const ImVec2 y = b.CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
                    EXPECT_EQ(x.x, y.x) << what << ": " << text << " at " << size;
                    EXPECT_EQ(x.y, y.y) << what << ": " << text << " at " << size;
                }
        IM_DELETE(drawn);
        IM_DELETE(measured);
    }
}

}  // namespace
