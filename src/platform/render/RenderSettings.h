#pragma once
// How much the renderer spends on a frame: anti-aliasing, the scene's resolution, shadows and
// texture filtering. The renderer picks them for its driver, then lets the environment change
// each one, so that one build can be measured at every setting:
//
//   GAME_AA=msaa|fxaa|none  GAME_MSAA=2..16  GAME_RENDER_SCALE=25..100 (percent of the window)
//   GAME_SHADOW_MAP=0..4096 (texels on a side, 0: no shadows)  GAME_SHADOW_TAPS=1|4
//   GAME_ANISOTROPY=1..16
//
//   engine::RenderSettings s = engine::RenderSettings::fromEnvironment(engine::RenderSettings::forRenderer("llvmpipe"));
//   log::info(s.describe());   // "scene at 50% of the window, FXAA, shadow map 1024 with 4 taps, ..."

#include <string>

namespace engine {

struct RenderSettings {
    enum class Antialiasing { None, Multisample, Fxaa };
    Antialiasing antialiasing = Antialiasing::Fxaa;
    int samples = 4;        // of multisampling
    int shadowMapSize = 1024;
    int shadowTaps = 4;     // 1 or 4 filtered lookups a pixel
    float renderScale = 1;  // the scene's pixels per window pixel on each axis (0.25 to 1)
    int anisotropy = 4;     // most samples along a glancing texture (1: none)
    // What suits the driver named by GL_RENDERER: a software rasteriser (Mesa's llvmpipe, a
    // desktop without a GPU, CI) draws the scene at half the window's size on each axis with FXAA,
    // no anisotropic filtering; a GPU draws it at full size with 4x multisampling.
    static RenderSettings forRenderer(const std::string& rendererName);
    // `base` with what the environment sets (see above).
    static RenderSettings fromEnvironment(RenderSettings base);
    std::string describe() const;
};

}  // namespace engine
