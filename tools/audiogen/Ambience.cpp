#include "Ambience.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace audiogen {

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSeamSeconds = 2.0;  // the crossfade of the loop's noise across its seam

struct Noise {  // white noise, the same every run
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed) {}
    double next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 8388608.0 - 1.0;
    }
};

// A one-pole low pass whose cut-off may move from sample to sample.
struct LowPass {
    double y = 0;
    double run(double x, double cutoff) {
        const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
        return y += a * (x - y);
    }
};

// A band of noise: the difference of two low passes (the upper and the lower edge).
struct Band {
    LowPass upper, lower;
    double run(double x, double low, double high) { return upper.run(x, high) - lower.run(x, low); }
};

// A slow swell that repeats `cycles` times over the loop (so it is the same at both ends).
double swell(double t, double seconds, int cycles, double phase) {
    return std::sin(2 * kPi * cycles * t / seconds + phase);
}

// The gusts of a wind, 0..1, made of swells that each fit the loop a whole number of times.
double gusts(double t, double seconds, const int (&cycles)[3], double sharpness) {
    const double v = 0.55 * swell(t, seconds, cycles[0], 0.3) + 0.3 * swell(t, seconds, cycles[1], 1.9) +
                     0.15 * swell(t, seconds, cycles[2], 4.1);
    return std::pow(0.5 + 0.5 * v, sharpness);
}

// One channel of noise, `frames` + the seam long, shaped by `shape(t, noise)`, then folded into
// `frames`: its first seconds crossfade at equal power with what followed its end.
template <class Shape>
std::vector<double> seamlessNoise(int frames, std::uint32_t seed, Shape shape) {
    const int seam = static_cast<int>(kSeamSeconds * kRate);
    std::vector<double> x(static_cast<std::size_t>(frames + seam));
    Noise noise(seed);
    for (int i = 0; i < frames + seam; ++i) {
        // The shape's time wraps, so its slow swells go on past the end as they began.
        const double t = static_cast<double>(i % frames) / kRate;
        x[static_cast<std::size_t>(i)] = shape(t, noise.next());
    }
    std::vector<double> out(x.begin(), x.begin() + frames);
    for (int i = 0; i < seam; ++i) {
        const double w = 0.5 * kPi * i / seam;
        out[static_cast<std::size_t>(i)] = std::sin(w) * x[static_cast<std::size_t>(i)] + std::cos(w) * x[static_cast<std::size_t>(frames + i)];
    }
    return out;
}

// The filters of a noise shape start at rest: run them for a second first, so the part that is
// kept begins with the sound already steady.
template <class Shape>
std::vector<double> settledNoise(int frames, std::uint32_t seed, Shape shape) {
    Noise warm(seed ^ 0x9e3779b9u);
    for (int i = 0; i < kRate; ++i) shape(0.0, warm.next());
    return seamlessNoise(frames, seed, shape);
}

std::vector<float> interleave(const std::vector<double>& left, const std::vector<double>& right) {
    std::vector<float> out(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = static_cast<float>(left[i]);
        out[2 * i + 1] = static_cast<float>(right[i]);
    }
    return out;
}

// A tone that fits the loop a whole number of times: its frequency rounded to the loop's grid.
double loopFrequency(double hz, double seconds) { return std::round(hz * seconds) / seconds; }

// Wind over an open yard: a soft band of noise whose pitch and strength rise with slow gusts, and a
// little rustle on top at their height.
std::vector<float> yardWind(double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    const auto channel = [&](std::uint32_t seed, double lean) {
        Band body;
        LowPass rustleLow;
        Band rustle;
        return settledNoise(frames, seed, [=](double t, double n) mutable {
            const double g = gusts(t + lean, seconds, {1, 3, 7}, 1.6);
            const double b = body.run(n, 120, 380 + 700 * g);
            const double r = rustle.run(rustleLow.run(n, 6000), 1800, 4200) * g * g * g;
            return (0.35 + 0.65 * g) * b * 2.2 + 0.25 * r;
        });
    };
    return interleave(channel(4101, 0.0), channel(4102, 0.35));
}

// A metal depot at dusk: the hum of machines far off (a mains hum's harmonics, two of them beating
// slowly), a low rumble and the faint breath of a vent.
std::vector<float> depotHum(double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    struct Partial {
        double hz, level;
    };
    const Partial hum[] = {{50, 0.25}, {100, 0.6}, {100.25, 0.35}, {150, 0.3}, {200, 0.22}, {300, 0.1}, {400, 0.05}};
    const auto channel = [&](std::uint32_t seed, double spread) {
        LowPass rumble;
        Band vent;
        std::vector<double> x = settledNoise(frames, seed, [=](double t, double n) mutable {
            const double breathe = 0.7 + 0.3 * swell(t, seconds, 2, 0.8 + spread);
            return 1.4 * rumble.run(n, 90) + 0.05 * breathe * vent.run(n, 900, 2400);
        });
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double wobble = 1.0 + 0.12 * swell(t, seconds, 1, spread);
            double v = 0;
            for (const Partial& p : hum) v += p.level * std::sin(2 * kPi * loopFrequency(p.hz, seconds) * t + spread * p.hz / 50);
            x[static_cast<std::size_t>(i)] += 0.05 * wobble * v;
        }
        return x;
    };
    return interleave(channel(4201, 0.0), channel(4202, 0.6));
}

// A desert fort: a dry wind that hisses with sand in its stronger gusts, over a low, steady blow.
std::vector<float> desertWind(double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    const auto channel = [&](std::uint32_t seed, double lean) {
        Band low, sand;
        LowPass sandSoft;
        return settledNoise(frames, seed, [=](double t, double n) mutable {
            const double g = gusts(t + lean, seconds, {2, 5, 9}, 2.2);
            const double blow = low.run(n, 60, 260 + 260 * g);
            const double hiss = sand.run(sandSoft.run(n, 9000), 2500, 7000);
            return (0.55 + 0.45 * g) * blow * 2.4 + (0.08 + 0.5 * g * g) * hiss * 0.35;
        });
    };
    return interleave(channel(4301, 0.0), channel(4302, 0.5));
}

}  // namespace

std::vector<AmbiencePlan> gameAmbience(const std::string& game) {
    if (game != "shooter") return {};
    return {{"yard_wind", "level 1: wind over an open yard, soft gusts", yardWind},
            {"depot_hum", "level 2: a metal depot, machines humming far off", depotHum},
            {"desert_wind", "level 3: a dry desert wind, sand in the gusts", desertWind}};
}

double seamBrightness(const std::vector<float>& x) {
    const std::size_t frames = x.size() / 2;
    constexpr std::size_t kWindow = 96;
    if (frames < 4 * kWindow) return 0;
    double worst = 0;
    for (int c = 0; c < 2; ++c) {
        const auto at = [&](std::size_t i) { return static_cast<double>(x[2 * (i % frames) + static_cast<std::size_t>(c)]); };
        // Windows start every half window, around the loop; the seam's is centred on the first sample.
        const auto energy = [&](std::size_t start) {
            double sum = 0;
            for (std::size_t i = start; i < start + kWindow; ++i) {
                const double d = at(i + frames) - 2 * at(i + frames - 1) + at(i + frames - 2);
                sum += d * d;
            }
            return sum;
        };
        const double seam = energy(frames - kWindow / 2);
        std::size_t below = 0, count = 0;
        for (std::size_t start = 0; start < frames; start += kWindow / 2, ++count) below += energy(start) < seam;
        worst = std::max(worst, static_cast<double>(below) / static_cast<double>(count));
    }
    return worst;
}

}  // namespace audiogen
