#pragma once
// What the player did over one run of the levels, for the summary after the last one: time
// played, enemies killed by the player's bullets, shots fired and shots that struck an enemy.
// A run starts when the first level of the build list starts; the figures last for the process.
//
//   RunRecord::startRun();           // the first level begins
//   RunRecord::addShot(); RunRecord::addHit(true);
//   RunRecord::summary();            // "[run_time] 2:05   [kills] 27   [accuracy] 61%", to localize

#include <string>

namespace RunRecord {

struct Figures {
    float seconds = 0;
    int kills = 0;
    int shots = 0;
    int hits = 0;
};

void startRun();
void addPlayTime(float seconds);
void addShot();
void addHit(bool killed);
const Figures& figures();
// One line with localization keys: time as minutes:seconds, kills, accuracy as a whole
// percentage of the shots that struck (0% with no shots).
std::string summary(const Figures& f = figures());

}  // namespace RunRecord
