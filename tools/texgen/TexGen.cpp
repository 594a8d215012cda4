// texgen: writes the game's surface textures (walls, floors, crates, sand, concrete, metal, water)
// as small tileable PNG files. The output is committed; building or running the game never needs
// this tool.
//
//   build/debug/tools/texgen/texgen --out games/shooter/content/Resources/Textures [--size 256]
//
// Every texture is made of periodic noise, so its left edge continues its right edge and its top
// its bottom. The colours are light and nearly grey: the renderer multiplies them by the mesh's
// colour, which carries the level's palette. The same command always writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Images.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

float hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

float smooth(float t) { return t * t * (3 - 2 * t); }

int wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise on a lattice of `period` cells across the unit square, so it repeats at 1.
float noise(float u, float v, int period, int seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    const auto at = [&](int i, int j) { return hash(wrap(i, period), wrap(j, period), seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Octaves of noise from `period` cells upwards, in [0, 1].
float fbm(float u, float v, int period, int octaves, int seed) {
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, period << o, seed + o * 31) * amp;
        weight += amp;
        amp *= 0.5f;
    }
    return sum / weight;
}

// Distance in texels to the nearest line of a grid of cells `cell` texels wide (0 on the line).
float gridDistance(float x, float cell) {
    const float m = std::fmod(x, cell);
    return std::min(m, cell - m);
}

struct Image {
    int size = 256;
    engine::ImagePixels pixels;
    explicit Image(int s) : size(s) {
        pixels.width = pixels.height = s;
        pixels.rgba.assign(static_cast<std::size_t>(s) * static_cast<std::size_t>(s) * 4, 255);
    }
    void fill(const std::function<Rgb(float x, float y)>& shade) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Rgb c = shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
                p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
                p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
                p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            }
    }
};

Rgb grey(float v) { return {v, v, v}; }

// Poured concrete: soft blotches, fine grain, a few pores and the seams of its formwork panels.
Rgb concrete(float x, float y, float s) {
    const float u = x / s, v = y / s;
    float k = 0.78f + 0.14f * fbm(u, v, 4, 4, 11) + 0.08f * (noise(u, v, 128, 12) - 0.5f);
    if (hash(static_cast<int>(x), static_cast<int>(y), 13) > 0.994f) k -= 0.25f;
    const float seam = std::min(gridDistance(x, s / 2), gridDistance(y, s / 2));
    if (seam < 1.2f) k *= 0.8f;
    return grey(k) * 1.0f + Rgb{0.01f, 0.01f, 0.0f};
}

// Blocks in a running bond: each block a little lighter or darker, with worn edges and mortar.
Rgb wall(float x, float y, float s) {
    const float bw = s / 4, bh = s / 8;
    const int row = static_cast<int>(y / bh);
    const float shifted = x + (row % 2 ? bw / 2 : 0);
    const int col = static_cast<int>(shifted / bw) % 4;
    const float dx = gridDistance(shifted, bw), dy = gridDistance(y, bh);
    const float edge = std::min(dx, dy);
    const float u = x / s, v = y / s;
    const float grain = fbm(u, v, 8, 4, 21);
    if (edge < 2.0f) return grey(0.62f + 0.1f * grain);  // mortar
    float k = 0.8f + 0.12f * (hash(col, row, 22) - 0.5f) + 0.16f * (grain - 0.5f);
    k -= 0.12f * std::max(0.0f, 1 - (edge - 2) / 4);  // a worn rim
    return grey(k) + Rgb{0.02f, 0.0f, -0.02f} * (hash(col, row, 23));
}

// Square floor tiles with grout, each tile a slightly different shade, lightly scuffed.
Rgb floorTiles(float x, float y, float s) {
    const float cell = s / 4;
    const int tx = static_cast<int>(x / cell), ty = static_cast<int>(y / cell);
    const float edge = std::min(gridDistance(x, cell), gridDistance(y, cell));
    const float u = x / s, v = y / s;
    if (edge < 1.6f) return grey(0.55f);
    float k = 0.84f + 0.1f * (hash(tx, ty, 31) - 0.5f) + 0.08f * (fbm(u, v, 16, 3, 32) - 0.5f);
    if (edge < 3.0f) k += 0.05f;  // a bevel catches the light
    k -= 0.1f * std::max(0.0f, fbm(u * 1.0f, v, 4, 2, 33) - 0.65f) * 3;
    return grey(k);
}

// A wooden crate face: a frame of boards around planks, a diagonal brace and wood grain.
Rgb crate(float x, float y, float s) {
    const float u = x / s, v = y / s;
    const float border = s * 0.11f;
    const bool frame = x < border || x > s - border || y < border || y > s - border;
    const float d = std::fabs((x - y)) / std::sqrt(2.0f);
    const bool brace = !frame && d < border * 0.55f;
    const float plank = s / 5;
    float k;
    if (frame || brace) {
        // Grain runs along each board: stripes across it, bent by noise.
        const bool vertical = frame && (x < border || x > s - border) && !(y < border || y > s - border);
        const float across = brace ? d / s : (vertical ? u : v);
        k = 0.86f + 0.05f * std::sin((across * 70 + 5 * fbm(u, v, 4, 3, 41)) * kPi) + 0.06f * (noise(u, v, 32, 42) - 0.5f);
        const float inner = frame ? std::min(std::min(x, s - x), std::min(y, s - y)) : border * 0.55f - d;
        if (inner < 2 || (frame && inner > border - 2)) k *= 0.72f;
    } else {
        const int p = static_cast<int>(y / plank);
        const float gap = gridDistance(y, plank);
        k = 0.74f + 0.08f * (hash(p, 0, 43) - 0.5f) + 0.08f * std::sin((fbm(u, v * 4, 4, 2, 44) * 24 + v * 90) * kPi * 0.5f) *
                                                         0.5f;
        k += 0.06f * (noise(u, v, 64, 45) - 0.5f);
        if (gap < 1.5f) k *= 0.55f;
    }
    // Nail heads where the brace and the frame meet the planks.
    for (float cx : {border / 2, s - border / 2})
        for (float cy : {border / 2, s - border / 2})
            if (std::hypot(x - cx, y - cy) < 2.5f) k = 0.45f;
    return Rgb{k * 1.0f, k * 0.93f, k * 0.82f};
}

// Sand: fine grain over long ripples that wander with the noise.
Rgb sand(float x, float y, float s) {
    const float u = x / s, v = y / s;
    const float warp = fbm(u, v, 2, 3, 51);
    const float ripple = std::sin((v * 6 + warp * 2.0f) * 2 * kPi);
    float k = 0.86f + 0.05f * ripple + 0.08f * (fbm(u, v, 8, 3, 52) - 0.5f) + 0.1f * (hash(static_cast<int>(x), static_cast<int>(y), 53) - 0.5f);
    return Rgb{k, k * 0.95f, k * 0.86f};
}

// Metal plates: brushed streaks along X, darker seams between four plates and rivets in rows.
Rgb metal(float x, float y, float s) {
    const float u = x / s, v = y / s;
    const float half = s / 2;
    float k = 0.74f + 0.1f * (noise(u * 0.25f, v, 128, 61) - 0.5f) + 0.06f * (fbm(u, v, 2, 3, 62) - 0.5f);
    const float seam = std::min(gridDistance(x, half), gridDistance(y, half));
    if (seam < 1.5f) k = 0.45f;
    else if (seam < 3.5f) k += 0.08f;
    const float rx = std::fmod(x, half), ry = std::fmod(y, half);
    for (float cx : {8.0f, half - 8})
        for (float cy = 8; cy < half; cy += (half - 16) / 3) {
            const float r = std::hypot(rx - cx, ry - cy);
            if (r < 3.2f) k = 0.9f - 0.25f * (rx - cx + ry - cy) / 6.4f;
        }
    return Rgb{k * 0.97f, k * 0.99f, k * 1.02f};
}

// Water: bright wavering lines over a deep tone, made to scroll.
Rgb water(float x, float y, float s) {
    const float u = x / s, v = y / s;
    const float a = fbm(u, v, 4, 3, 71), b = fbm(u + 0.37f, v + 0.11f, 4, 3, 72);
    const float lines = std::pow(1 - std::fabs(std::sin((a * 3 + b * 2) * 2 * kPi)), 6.0f);
    const float k = 0.55f + 0.12f * (a - 0.5f) + 0.4f * lines;
    return Rgb{k * 0.8f, k * 0.92f, k * 1.0f};
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int size = 256;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--size" && i + 1 < argc) size = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: texgen --out DIR [--size PIXELS]\n");
            return 2;
        }
    }
    if (out.empty() || size < 16 || size > 2048 || (size & (size - 1)) != 0) {
        std::fprintf(stderr, "usage: texgen --out DIR [--size PIXELS] (a power of two, 16 to 2048)\n");
        return 2;
    }
    std::filesystem::create_directories(out);
    const float s = static_cast<float>(size);
    const struct {
        const char* name;
        Rgb (*shade)(float, float, float);
    } textures[] = {{"concrete", concrete}, {"wall", wall}, {"floor", floorTiles}, {"crate", crate},
                    {"sand", sand},         {"metal", metal}, {"water", water}};
    for (const auto& t : textures) {
        Image image(size);
        image.fill([&](float x, float y) { return t.shade(x, y, s); });
        const std::string file = (std::filesystem::path(out) / (std::string(t.name) + ".png")).string();
        try {
            engine::writePng(file, image.pixels);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "texgen: %s\n", e.what());
            return 1;
        }
        std::printf("%s (%dx%d)\n", file.c_str(), size, size);
    }
    return 0;
}
