#pragma once
// The end of a run: once the last level of the build list is won, the win panel shows the run's
// summary (RunRecord.h: time, kills, accuracy) and, after menuAfterSeconds of real time (the win
// panel stops the game's clock), the game goes back to the main menu by itself. The menu button
// is there from the first moment and counts the seconds down on its label ("Menu (7)"); pressing
// it, or restarting the level, ends the wait. Sits on the in-game menu's object:
//
//   {"type": "RunEnding", "fields": {"menuAfterSeconds": 10, "summaryLabel": "RunSummary",
//                                    "menuLabel": "MenuLabel"}}

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

#include <string>

class RunEnding : public engine::Component {
public:
    float menuAfterSeconds = 10;             // 0 or less: the panel stays until a button is pressed
    engine::Object* summaryLabel = nullptr;  // a LocalizedLabel, hidden until the run is over
    engine::Object* menuLabel = nullptr;     // the menu button's LocalizedLabel, which counts down

    void onStart() override;
    void onFrame() override;

    // Whether the run's summary shows, and the real seconds left before the menu (0: not counting).
    bool over() const { return over_; }
    float secondsLeft() const { return left_; }

private:
    void finishRun();
    void showCountdown();

    bool over_ = false;
    float left_ = 0;
    int shownSeconds_ = -1;
    std::string menuText_;
};

void registerRunEnding(engine::Registry& registry);
