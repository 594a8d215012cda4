/*
 * Adds up one set of figures that lasts for the process and formats it as a line on request.
 */
#include "gameplay/RunRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace RunRecord {

namespace {
Figures current;
}

void startRun() { current = {}; }
void addPlayTime(float seconds) { current.seconds += seconds; }
void addShot() { ++current.shots; }
void addHit(bool killed) {
    ++current.hits;
    if (killed) ++current.kills;
}
const Figures& figures() { return current; }

std::string summary(const Figures& f) {
    const int total = static_cast<int>(std::lround(f.seconds));
    // Hits are capped at the shots, so accuracy cannot pass 100: 5 hits from 8 shots is 62.5,
    // shown as 63.
    const int accuracy = f.shots > 0 ? static_cast<int>(std::lround(100.0 * std::min(f.hits, f.shots) / f.shots)) : 0;
    char line[96];
    std::snprintf(line, sizeof line, "[run_time] %d:%02d   [kills] %d   [accuracy] %d%%", total / 60, total % 60, f.kills, accuracy);
    return line;
}

}  // namespace RunRecord
