#pragma once
// The levels' ambience: quiet beds of sound that loop for as long as a level is played (wind over
// a yard, machines humming far off, a dry desert wind), made from filtered noise and a few steady
// tones. Each loops without a seam: every tone and every slow swell repeats a whole number of
// times over the loop, and the noise of the loop's first seconds is crossfaded (at equal power)
// with the noise that would have followed its end, so the last sample leads into the first as any
// sample into the next.

#include <string>
#include <vector>

namespace audiogen {

struct AmbiencePlan {
    std::string name;  // the clip name, written to Ambience/<name>.ogg
    std::string what;  // what it is meant to sound like, for the report
    std::vector<float> (*make)(double seconds);
};

constexpr double kAmbienceSeconds = 20.0;  // the loop's length
constexpr double kAmbienceLufs = -24.0;    // the file's loudness; a level's AmbientSound sets it lower

// The ambience of a game's levels: "shooter" (one per level); none for a game without.
std::vector<AmbiencePlan> gameAmbience(const std::string& game = "shooter");

// The loop's jump from its last sample to its first over the RMS of the jumps between neighbouring
// samples inside it, the worse channel of the two: about 1 for a seamless loop, far above for a
// loop that clicks (two unrelated samples side by side).
double seamRatio(const std::vector<float>& interleavedStereo);

}  // namespace audiogen
