#include "platform/gui/GlyphMetrics.h"

#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_truetype.h>

#include <cstring>
#include <set>

namespace engine::gui {

namespace {

// The glyph tables of one font, as the stb_truetype builder makes them: the same scale, the same
// rounded ascent and descent, the same glyph boxes (stb_truetype's, at the configured
// oversampling) and advances (scale times the font's advance, before ImGui's snapping, which
// AddGlyph applies).
bool addFont(ImFontAtlas* atlas, ImFontConfig& cfg, std::set<ImWchar>& done) {
    const auto* data = static_cast<const unsigned char*>(cfg.FontData);
    const int offset = stbtt_GetFontOffsetForIndex(data, cfg.FontNo);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data, offset)) return false;
    const float scale = cfg.SizePixels > 0 ? stbtt_ScaleForPixelHeight(&info, cfg.SizePixels)
                                           : stbtt_ScaleForMappingEmToPixels(&info, -cfg.SizePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    ImFont* font = cfg.DstFont;
    ImFontAtlasBuildSetupFont(atlas, font, &cfg, ImFloor(static_cast<float>(ascent) * scale + (ascent > 0 ? 1.0f : -1.0f)),
                              ImFloor(static_cast<float>(descent) * scale + (descent > 0 ? 1.0f : -1.0f)));
    const float offsetX = cfg.GlyphOffset.x;
    const float offsetY = cfg.GlyphOffset.y + IM_ROUND(font->Ascent);
    const float oversampleH = static_cast<float>(cfg.OversampleH), oversampleV = static_cast<float>(cfg.OversampleV);
    const ImWchar* ranges = cfg.GlyphRanges ? cfg.GlyphRanges : atlas->GetGlyphRangesDefault();
    for (const ImWchar* r = ranges; r[0] && r[1]; r += 2) {
        for (unsigned codepoint = r[0]; codepoint <= r[1] && codepoint <= IM_UNICODE_CODEPOINT_MAX; ++codepoint) {
            const auto c = static_cast<ImWchar>(codepoint);
            if (done.contains(c)) continue;  // a range may repeat what an earlier one gave
            const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
            if (glyph == 0) continue;
            done.insert(c);
            int advance = 0, leftBearing = 0;
            stbtt_GetGlyphHMetrics(&info, glyph, &advance, &leftBearing);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale * oversampleH, scale * oversampleV, 0, 0, &x0, &y0, &x1, &y1);
            // The packed quad of the glyph, as stb_truetype's packer makes it: the box widened by
            // the oversampling's filter, over the oversampling, shifted by the filter's offset.
            const auto shift = [](float over) { return -(over - 1) / (2.0f * over); };
            const float qx0 = static_cast<float>(x0) / oversampleH + shift(oversampleH);
            const float qy0 = static_cast<float>(y0) / oversampleV + shift(oversampleV);
            const float qx1 = (static_cast<float>(x1) + oversampleH - 1) / oversampleH + shift(oversampleH);
            const float qy1 = (static_cast<float>(y1) + oversampleV - 1) / oversampleV + shift(oversampleV);
            font->AddGlyph(&cfg, c, qx0 + offsetX, qy0 + offsetY, qx1 + offsetX, qy1 + offsetY, 0, 0, 0, 0,
                           scale * static_cast<float>(advance));
        }
    }
    return true;
}

bool buildMetricsOnly(ImFontAtlas* atlas) {
    ImFontAtlasBuildInit(atlas);  // registers the library's own rectangles (mouse cursors, lines)
    atlas->TexID = nullptr;
    atlas->TexWidth = atlas->TexHeight = 0;
    atlas->TexUvScale = ImVec2(0, 0);
    atlas->TexUvWhitePixel = ImVec2(0, 0);
    atlas->ClearTexData();
    std::set<const ImFont*> seen;
    std::set<ImWchar> done;
    for (ImFontConfig& cfg : atlas->ConfigData) {
        if (!seen.contains(cfg.DstFont)) {
            seen.insert(cfg.DstFont);
            done.clear();  // merged configurations of one font share its glyph set
        }
        if (!addFont(atlas, cfg, done)) return false;
    }
    // The library's rectangles, one under the other, in a blank texture of their size.
    atlas->TexWidth = 512;
    int y = 0;
    for (ImFontAtlasCustomRect& rect : atlas->CustomRects) {
        rect.X = 0;
        rect.Y = static_cast<unsigned short>(y);
        y += rect.Height + 1;
    }
    atlas->TexHeight = ImUpperPowerOfTwo(y > 0 ? y : 1);
    atlas->TexUvScale = ImVec2(1.0f / static_cast<float>(atlas->TexWidth), 1.0f / static_cast<float>(atlas->TexHeight));
    const auto bytes = static_cast<std::size_t>(atlas->TexWidth) * static_cast<std::size_t>(atlas->TexHeight);
    atlas->TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(bytes));
    std::memset(atlas->TexPixelsAlpha8, 0, bytes);
    ImFontAtlasBuildFinish(atlas);
    return true;
}

const ImFontBuilderIO kMetricsOnly{&buildMetricsOnly};

}  // namespace

const ImFontBuilderIO* glyphMetricsBuilder() { return &kMetricsOnly; }

}  // namespace engine::gui
