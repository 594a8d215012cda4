#pragma once
// A font builder for Dear ImGui that lays out its fonts without drawing them: every glyph gets
// the size, offsets and advance that the library's own stb_truetype builder gives it, so text
// measures and wraps exactly the same, but no glyph is rasterised and the texture stays blank.
// A GUI that is never drawn (headless) needs nothing more, and skips about ten milliseconds of
// rasterising two faces at 48 pixels at start-up.
//
//   atlas->FontBuilderIO = engine::gui::glyphMetricsBuilder();   // before the atlas is built
//
// The builder is typed as ImGui's (const ImFontBuilderIO*), kept opaque here.

struct ImFontBuilderIO;

namespace engine::gui {

const ImFontBuilderIO* glyphMetricsBuilder();

}  // namespace engine::gui
