/*
 * Checks the random number generator: integer ranges leave out their upper end, float ranges
 * include both ends, and equal seeds give equal sequences. Two parameterised suites run a table of
 * ranges, extreme ones included, through generators with fixed seeds, so a failure repeats on the
 * next run. Further tests count draws per bucket to see that they are spread evenly, and compare
 * mixed int and float sequences. The process-wide generator is shared state: the test that reseeds
 * it leaves it advanced for whatever runs later in the same process.
 */
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <ostream>
#include <set>
#include <vector>

namespace engine {
namespace {

// Enough that in a range of 100 values each one is expected about 200 times, so missing an end by
// chance is practically impossible.
constexpr int kDraws = 20000;

using Int = std::numeric_limits<int>;

struct IntRange {
    const char* name;
    int min;
    int max;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntRange.
void PrintTo(const IntRange& range, std::ostream* out) { *out << "[" << range.min << ", " << range.max << ")"; }

class RandomIntRange : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntRange, StaysInsideTheHalfOpenRangeAndReachesBothEnds) {
    const auto [name, min, max] = GetParam();
    Random random(7);
    // Both start at the opposite extreme, so the first draw replaces them.
    int lowest = Int::max();
    int highest = Int::min();
    for (int i = 0; i < kDraws; ++i) {
        const int value = random.range(min, max);
        ASSERT_GE(value, min);
        ASSERT_LT(value, max);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // Widened before subtracting: for AllInts the width is 4294967295, which overflows an int.
    // Wide ranges are checked for their bounds only.
    const long long width = static_cast<long long>(max) - min;
    if (width <= 100) {  // small enough for every value to come up
        EXPECT_EQ(lowest, min);
        EXPECT_EQ(highest, max - 1);
    }
}

// The name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRange,
                         ::testing::Values(IntRange{"CoinFlip", 0, 2}, IntRange{"TwoOrThree", 2, 4},
                                           IntRange{"AroundZero", -5, 5}, IntRange{"Sixteen", 0, 16},
                                           IntRange{"SingleValue", 7, 8}, IntRange{"AllInts", Int::min(), Int::max()},
                                           IntRange{"LowestInts", Int::min(), Int::min() + 3},
                                           IntRange{"HighestInts", Int::max() - 3, Int::max()}),
                         [](const ::testing::TestParamInfo<IntRange>& testCase) { return testCase.param.name; });

// Swapped ends are not put in order here, unlike in the float ranges: range(5, 4) gives 5, not 4.
TEST(Random, IntRangeWithMaxNotAboveMinGivesMin) {
    Random random(1);
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 4), 5);
    EXPECT_EQ(random.range(0, -10), 0);
    EXPECT_EQ(random.range(Int::max(), Int::min()), Int::max());
}

TEST(Random, IntChoicesAreEquallyLikely) {
    Random random(2024);
    std::array<int, 10> counts{};
    constexpr int kTotal = 100000;
    for (int i = 0; i < kTotal; ++i) ++counts.at(static_cast<std::size_t>(random.range(0, 10)));
    for (const int count : counts) {
        // Each value is expected 10000 times, give or take 1000. The standard deviation is about
        // 95, so only a real bias gets that far.
        EXPECT_NEAR(count, kTotal / 10, kTotal / 100) << "a choice came up far too often or too rarely";
    }
}

using Float = std::numeric_limits<float>;

struct FloatRange {
    const char* name;
    float min;
    float max;
};
void PrintTo(const FloatRange& range, std::ostream* out) { *out << "[" << range.min << ", " << range.max << "]"; }

class RandomFloatRange : public ::testing::TestWithParam<FloatRange> {};

TEST_P(RandomFloatRange, StaysInsideTheClosedRange) {
    const auto [name, a, b] = GetParam();
    const float lower = std::min(a, b);
    const float upper = std::max(a, b);
    Random random(11);
    std::set<float> seen;
    for (int i = 0; i < kDraws; ++i) {
        const float value = random.range(a, b);
        ASSERT_GE(value, lower);
        ASSERT_LE(value, upper);
        seen.insert(value);
    }
    if (lower != upper) {
        EXPECT_GT(seen.size(), static_cast<std::size_t>(kDraws / 2)) << "too few distinct values";
    }
}

// The ends must be exact, not merely close. AllFloats rules out computing b - a directly, as that
// overflows to infinity.
TEST_P(RandomFloatRange, FirstAndLastStepsAreTheEndsExactly) {
    const auto [name, a, b] = GetParam();
    EXPECT_EQ(Random::pointAt(a, b, 0), a);
    EXPECT_EQ(Random::pointAt(a, b, Random::kFloatSteps), b);
    const float middle = Random::pointAt(a, b, Random::kFloatSteps / 2);
    EXPECT_GE(middle, std::min(a, b));
    EXPECT_LE(middle, std::max(a, b));
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatRange,
                         ::testing::Values(FloatRange{"Unit", 0.0f, 1.0f}, FloatRange{"AroundZero", -3.0f, 5.0f},
                                           FloatRange{"HalfToWhole", 0.5f * 1.7f, 1.7f},
                                           FloatRange{"TinyToOne", 1e-8f, 1.0f},
                                           FloatRange{"SwappedEnds", 10.0f, -10.0f},
                                           FloatRange{"AllFloats", Float::lowest(), Float::max()}),
                         [](const ::testing::TestParamInfo<FloatRange>& testCase) { return testCase.param.name; });

TEST(Random, FloatRangeWithEqualEndsGivesThatValue) {
    Random random(3);
    for (const float value : {0.0f, 1.0f, -2.5f, 1e30f, Float::denorm_min()}) {
        EXPECT_EQ(random.range(value, value), value);
    }
}

TEST(Random, FloatStepsCoverTheRangeEvenly) {
    Random random(5);
    std::array<int, 4> quarters{};
    constexpr int kTotal = 40000;
    for (int i = 0; i < kTotal; ++i) {
        const float value = random.range(0.0f, 1.0f);
        // The range is closed, so a draw of exactly 1.0 gives index 4; it is counted in the last
        // quarter.
        ++quarters.at(std::min<std::size_t>(static_cast<std::size_t>(value * 4.0f), 3));
    }
    for (const int count : quarters) EXPECT_NEAR(count, kTotal / 4, kTotal / 40);
}

// Alternates both overloads so that each has to advance the same sequence. Every int and float
// here fits a double exactly, so the results can be compared with ==.
std::vector<double> drawMixed(Random& random) {
    std::vector<double> values;
    for (int i = 0; i < 100; ++i) {
        values.push_back(random.range(0, 1000));
        values.push_back(random.range(-1.0f, 1.0f));
    }
    return values;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random first(123456789);
    Random second(123456789);
    EXPECT_EQ(drawMixed(first), drawMixed(second));

    Random other(987654321);
    // A fresh generator is needed, since first has already moved 200 draws on.
    Random again(123456789);
    EXPECT_NE(drawMixed(other), drawMixed(again));
}

TEST(Random, ReseedingStartsTheSequenceOver) {
    Random random(42);
    const std::vector<double> start = drawMixed(random);
    // Moves the generator further on, so that only a real restart can reproduce the first values.
    drawMixed(random);
    random.seed(42);
    EXPECT_EQ(drawMixed(random), start);
    EXPECT_EQ(random.currentSeed(), 42u);
}

TEST(Random, ProcessWideGeneratorFollowsItsSeed) {
    random().seed(2718);
    const std::vector<double> fromGlobal = drawMixed(random());
    Random local(2718);
    EXPECT_EQ(fromGlobal, drawMixed(local));
    EXPECT_EQ(&random(), &random());
}

// The two are made back to back, with no wait for the clock to move on.
TEST(Random, ClockSeededGeneratorsDiffer) {
    const Random first;
    const Random second;
    EXPECT_NE(first.currentSeed(), second.currentSeed());
}

}  // namespace
}  // namespace engine
