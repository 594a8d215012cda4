#include "gameplay/RunEnding.h"

#include "gameplay/LevelLink.h"
#include "gameplay/RunRecord.h"
#include "localization/LocalizedLabel.h"
#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

void RunEnding::onStart() {
    if (summaryLabel) summaryLabel->setActive(false);
}

void RunEnding::onFrame() {
    if (Gameplay::levelState() != NGameMenuState::Win) {
        left_ = 0;  // left the panel (restart, menu): no return of our own
        return;
    }
    if (!over_) {
        if (!engine().isLastLevel(engine().activeSceneIndex())) return;
        finishRun();
        return;
    }
    if (left_ <= 0) return;
    // Real time, as the panel holds the game's clock; a long frame (the game was in the background)
    // counts as a short one, so coming back does not find the panel gone at once.
    left_ -= std::min(engine::time().unscaledDeltaTime, 0.25f);
    if (left_ > 0) {
        showCountdown();
        return;
    }
    left_ = 0;
    engine::log::info("RunEnding: the run is over, back to the menu");
    if (NGameMenu::Instance) NGameMenu::Instance->LoadNextLevel(std::string("menu"));
}

void RunEnding::finishRun() {
    over_ = true;
    if (summaryLabel) {
        summaryLabel->setActive(true);
        if (auto* label = summaryLabel->getComponent<LocalizedLabel>()) {
            const std::string source = RunRecord::summary();
            label->keyString = source;
            label->text = label->Localize(source);
        }
    }
    if (menuAfterSeconds <= 0) return;
    left_ = menuAfterSeconds;
    if (auto* label = menuLabel ? menuLabel->getComponent<LocalizedLabel>() : nullptr) {
        const std::string key = label->keyString.value_or(label->text);
        menuText_ = label->Localize(key);
        label->keyString = key;
        label->inited = true;  // the countdown's text is not read as a key later
    }
    showCountdown();
}

void RunEnding::showCountdown() {
    const int seconds = static_cast<int>(std::ceil(left_));
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    if (auto* label = menuLabel ? menuLabel->getComponent<LocalizedLabel>() : nullptr)
        label->text = menuText_ + " (" + std::to_string(seconds) + ")";
}

void registerRunEnding(engine::Registry& r) {
    r.add<RunEnding>("RunEnding", "After the last level's win: the run's summary, then back to the main menu by itself")
        .field("menuAfterSeconds", &RunEnding::menuAfterSeconds,
               "Real seconds the last win panel stays before the game goes back to the main menu; 0: it stays")
        .field("summaryLabel", &RunEnding::summaryLabel, "The label that shows the run's time, kills and accuracy")
        .field("menuLabel", &RunEnding::menuLabel, "The menu button's label, which counts the seconds down");
}
