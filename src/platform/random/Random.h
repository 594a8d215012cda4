#pragma once
// Random numbers for game code: whole numbers in a half-open range, floats in a closed range.
//
// random() is the process-wide generator. It starts seeded from the clock; the application seeds
// it from the command line (--seed) so that a run can be repeated exactly. A seed gives the same
// sequence on every platform: the generator is std::mt19937_64 and the mapping to ranges is our
// own, not the standard library's distributions, whose output differs between implementations.
//
//   const int index = engine::random().range(0, count);          // 0 .. count-1
//   const float wait = engine::random().range(0.5f * a, a);      // both ends included
//
// A generator is safe to share between threads.

#include <cstdint>
#include <mutex>
#include <random>

namespace engine {

class Random {
public:
    Random();  // seeded from the clock
    explicit Random(std::uint64_t seedValue);
    Random(const Random&) = delete;
    Random& operator=(const Random&) = delete;

    void seed(std::uint64_t seedValue);
    // The seed last used, so that a run seeded from the clock can be repeated.
    std::uint64_t currentSeed() const;

    // A whole number in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive], either end included. With the ends swapped it lies
    // between them all the same; with equal ends it is that value.
    float range(float minInclusive, float maxInclusive);

    // The float range is divided into this many equal steps: range(float) picks one of the
    // kFloatSteps + 1 points from min (step 0) to max (step kFloatSteps).
    static constexpr std::uint32_t kFloatSteps = 1u << 24;
    // The point of a step; range(float) is pointAt(min, max, a uniform step in 0..kFloatSteps).
    static float pointAt(float minInclusive, float maxInclusive, std::uint32_t step);

private:
    // A uniform number in [0, count), count >= 1, without modulo bias.
    std::uint64_t below(std::uint64_t count);

    mutable std::mutex mutex_;
    std::mt19937_64 generator_;
    std::uint64_t seed_ = 0;
};

// The process-wide generator.
Random& random();

}  // namespace engine
