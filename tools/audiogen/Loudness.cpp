/*
 * Turns interleaved stereo samples into one loudness figure and one peak figure. Loudness filters
 * each channel, sums their squares per frame, averages those over overlapping blocks, then gates
 * the blocks twice. The peak is a separate, unfiltered scan.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>

namespace audiogen {

namespace {
struct Biquad {
    // Coefficients are normalised so that a0 is 1; a1 and a2 are subtracted in run().
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
}  // namespace

double integratedLoudness(const std::vector<float>& x) {
    const std::size_t frames = x.size() / 2;
    std::vector<double> squared(frames);
    for (int c = 0; c < 2; ++c) {
        // The K-weighting filters for 48 kHz: a high shelf, then a high pass.
        Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
        Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
        for (std::size_t i = 0; i < frames; ++i) {
            const double y = highPass.run(shelf.run(x[2 * i + static_cast<std::size_t>(c)]));
            squared[i] += y * y;
        }
    }
    constexpr std::size_t block = 19200, hop = 4800;  // 400 ms, 100 ms
    std::vector<double> blocks;
    // Under 19200 frames no block fits, and a trailing partial block is dropped.
    for (std::size_t start = 0; start + block <= frames; start += hop) {
        double sum = 0;
        for (std::size_t i = start; i < start + block; ++i) sum += squared[i];
        blocks.push_back(sum / block);
    }
    const auto loudness = [](double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-12)); };
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double b : blocks)
            if (loudness(b) > gate) {
                sum += b;
                ++n;
            }
        // With no block above the gate, the floor gives about -120.7, so the -70 gate wins below.
        return n ? sum / n : 1e-12;
    };
    // Averages energy, not decibels: a mean of -20 sets the gate at -30.
    const double relativeGate = loudness(gatedMean(-70.0)) - 10.0;
    return loudness(gatedMean(std::max(-70.0, relativeGate)));
}

double peakDb(const std::vector<float>& x) {
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    // The floor keeps silence finite, at -180.
    return 20.0 * std::log10(std::max(peak, 1e-9f));
}

}  // namespace audiogen
