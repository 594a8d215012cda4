/*
 * Works out the render settings in two steps: forRenderer() picks a base from the driver's name,
 * and fromEnvironment() lays the GAME_ variables over it. A variable that is unset or unusable
 * leaves the base value in place, so each setting can be changed alone. describe() turns the
 * result into one line for the log.
 */
#include "platform/render/RenderSettings.h"

#include "platform/log/Log.h"

#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

int settingFromEnvironment(const char* name, int fallback, int least, int most) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // The whole text must be a number, so "8x" is refused, and a value too large for long comes
    // back as its limit and fails the range test. Nothing is clamped: GAME_MSAA=32 gives the
    // fallback, not 16.
    if (*end || n < least || n > most) {
        log::warning(std::string("render: ") + name + "=" + v + " is not a number from " + std::to_string(least) + " to " +
                     std::to_string(most) + "; using " + std::to_string(fallback));
        return fallback;
    }
    return static_cast<int>(n);
}

}  // namespace

RenderSettings RenderSettings::forRenderer(const std::string& rendererName) {
    RenderSettings s;
    // Searches within the name, since drivers add version details to it. The match is
    // case-sensitive, and a name that fits none of these counts as a GPU.
    const bool software = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("swrast") != std::string::npos || rendererName.find("SWR") != std::string::npos;
    if (software) {
        // Measured on 2 cores at 1280x720: anisotropic filtering is a loop per pixel there, and
        // every full-size pass (FXAA, multisample resolve) costs as much as the whole scene did.
        s.antialiasing = Antialiasing::Fxaa;
        // Half on each axis is a quarter of the pixels: 640x360 for a 1280x720 window.
        s.renderScale = 0.5f;
        s.anisotropy = 1;
        // One hardware-filtered lookup (a 2x2 comparison) rather than four: the four cost about a
        // tenth of the frame there.
        s.shadowTaps = 1;
    } else {
        s.antialiasing = Antialiasing::Multisample;
    }
    return s;
}

std::string RenderSettings::describe() const {
    const char* aa = antialiasing == Antialiasing::Multisample ? "multisampling" : antialiasing == Antialiasing::Fxaa ? "FXAA" : "no anti-aliasing";
    // Rounding keeps a scale stored just below its decimal value from showing one percent too low.
    std::string out = "scene at " + std::to_string(static_cast<int>(std::lround(renderScale * 100))) + "% of the window, " + aa;
    if (antialiasing == Antialiasing::Multisample) out += " x" + std::to_string(samples);
    out += shadowMapSize > 0 ? ", shadow map " + std::to_string(shadowMapSize) + " with " + std::to_string(shadowTaps) + (shadowTaps == 1 ? " tap" : " taps")
                             : ", no shadows";
    out += anisotropy > 1 ? ", anisotropy " + std::to_string(anisotropy) : ", no anisotropic filtering";
    return out;
}

RenderSettings RenderSettings::fromEnvironment(RenderSettings base) {
    RenderSettings s = base;
    if (const char* aa = std::getenv("GAME_AA"); aa && *aa) {
        const std::string v = aa;
        if (v == "msaa") s.antialiasing = Antialiasing::Multisample;
        else if (v == "fxaa") s.antialiasing = Antialiasing::Fxaa;
        else if (v == "none") s.antialiasing = Antialiasing::None;
        else log::warning("render: GAME_AA=" + v + " is none of msaa, fxaa, none; using the default");
    }
    s.samples = settingFromEnvironment("GAME_MSAA", s.samples, 2, 16);
    s.shadowMapSize = settingFromEnvironment("GAME_SHADOW_MAP", s.shadowMapSize, 0, 4096);
    // The scale passes through whole percents even when the variable is unset: 0.5 becomes 50 and
    // returns as 0.5, but 0.333 would return as 0.33.
    s.renderScale = static_cast<float>(settingFromEnvironment("GAME_RENDER_SCALE", static_cast<int>(std::lround(s.renderScale * 100)), 25, 100)) / 100;
    s.anisotropy = settingFromEnvironment("GAME_ANISOTROPY", s.anisotropy, 1, 16);
    // The mesh shader knows only 1 or 4 taps, so 2 and 3 become 1.
    s.shadowTaps = settingFromEnvironment("GAME_SHADOW_TAPS", s.shadowTaps, 1, 4) >= 4 ? 4 : 1;
    return s;
}

}  // namespace engine
