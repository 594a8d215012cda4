/*
 * Draws integers and floats from one seeded generator. Both range() overloads lock the mutex, let
 * below() turn raw draws into an unbiased index, and map that index onto the range after
 * unlocking. below() takes no lock itself.
 */
#include "platform/random/Random.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace engine {

namespace {

// Spreads the bits of a clock reading over the whole seed (SplitMix64's finaliser).
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t clockSeed() {
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
    // Mixing one reading before the XOR keeps the clocks from cancelling out: equal readings would
    // otherwise give 0.
    return mix(static_cast<std::uint64_t>(wall) ^ mix(static_cast<std::uint64_t>(steady)));
}

}  // namespace

Random::Random() : Random(clockSeed()) {}

Random::Random(std::uint64_t seedValue) : generator_(seedValue), seed_(seedValue) {}

void Random::seed(std::uint64_t seedValue) {
    const std::lock_guard lock(mutex_);
    // Generator and seed change under one lock, so currentSeed() cannot report a seed not yet in
    // use.
    generator_.seed(seedValue);
    seed_ = seedValue;
}

std::uint64_t Random::currentSeed() const {
    const std::lock_guard lock(mutex_);
    return seed_;
}

// The caller must hold mutex_ and pass a count above 0, since the modulo divides by it. For count
// 10, 0 - count wraps to 2^64 - 10, whose remainder is 6: draws 0 to 5 are rejected.
std::uint64_t Random::below(std::uint64_t count) {
    // Draws below 2^64 mod count would make the low results more likely; they are drawn again.
    const std::uint64_t unfair = (0 - count) % count;
    std::uint64_t draw = generator_();
    while (draw < unfair) draw = generator_();
    return draw % count;
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty or reversed range uses up no draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting: the full int range spans 2^32 - 1, which overflows int.
    const auto count = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint64_t offset = 0;
    {
        const std::lock_guard lock(mutex_);
        offset = below(count);
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(offset));
}

float Random::range(float minInclusive, float maxInclusive) {
    std::uint64_t step = 0;
    {
        const std::lock_guard lock(mutex_);
        // The extra one makes step kFloatSteps possible, so maxInclusive can come up.
        step = below(std::uint64_t{kFloatSteps} + 1);
    }
    return pointAt(minInclusive, maxInclusive, static_cast<std::uint32_t>(step));
}

float Random::pointAt(float minInclusive, float maxInclusive, std::uint32_t step) {
    if (step == 0) return minInclusive;
    if (step >= kFloatSteps) return maxInclusive;
    // In double, so that a range as wide as the floats themselves does not overflow.
    const double t = static_cast<double>(step) / kFloatSteps;
    const double low = minInclusive;
    const double point = low + (static_cast<double>(maxInclusive) - low) * t;
    // Bounds may come in reverse, but clamp needs them ordered: half way from 3 to 1 gives 2,
    // clamped to 1..3.
    const auto [lower, upper] = std::minmax(minInclusive, maxInclusive);
    return std::clamp(static_cast<float>(point), lower, upper);
}

Random& random() {
    static Random generator;
    return generator;
}

}  // namespace engine
