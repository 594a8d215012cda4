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

// How bright the loop's seam is among the loop's own moments: the share (0..1) of its 2 ms windows,
// every 1 ms around the loop, whose high-passed energy (the second difference, where a click is
// heard) is below that of the window across the seam; the worse channel. Around 0.5 for a
// seamless loop; a click puts it at 1. (A noise bed masks a plain cut often enough that this
// alone does not prove a seam: the making above does.)
double seamBrightness(const std::vector<float>& interleavedStereo);

}  // namespace audiogen
