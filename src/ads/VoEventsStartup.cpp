// The start-up pop-up sequence of the ad plug-in bridge: whether the "update" screen plays today,
// and the timing of its status lines while the plug-in loads an interstitial.
//
// The screen shows line 0 itself, follows ChangeStatus (lines 1, 2, ...) and EndShowStatus, and
// calls SetStatus. Each line stays for a random wait on the game clock, measured in half-second
// steps; an interstitial reported loaded ends the wait at the next step (TokenCancel) and either
// ends the sequence (then the interstitial is shown and today is stored in "LastStartupDay") or,
// in progress mode, plays the remaining lines quickly first.

#include "ads/VoEvents.h"

#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"

#include <exception>

namespace VoEvents {

bool VoEvents::isShowStartPopup() {
    if (Instance == nullptr) return false;
    try {
        return Instance->isShowStartPopupInside();
    } catch (const std::exception& e) {
        voLogger.Log(std::string("isShowStartPopup Error. Message: ") + e.what());
        return false;
    }
}

bool VoEvents::isShowStartPopupInside() {
    if (firstShow) return false;
    // Registered on every call until a sequence has ended, whatever is decided below.
    ListenerReady = setInterstitialListener();
    if (shown) return false;
    if (engine::device().internetReachability() == engine::NetworkReachability::NotReachable) return false;
    if (!ListenerReady) return false;
    const int lastDay = engine::prefs().getInt(NAME_LAST_STARTUP_DAY, -1);
    if (lastDay != engine::device().now().dayOfYear) return true;
    shown = true;
    return false;
}

void VoEvents::SetStatus(const std::vector<std::string>& lines, bool isProgress) {
    if (Instance == nullptr) return;
    try {
        Instance->SetStatusInside(lines, isProgress);
    } catch (const std::exception& e) {
        voLogger.Log(std::string("SetStatus Error. Message: ") + e.what());
    }
}

void VoEvents::SetStatusInside(const std::vector<std::string>& lines, bool isProcess) {
    statuses = lines;
    isProcessStatus = isProcess;
    indexStatus = -1;
    adsLoaded = false;
    NextStatus();
}

void VoEvents::NextStatus() {
    const auto count = static_cast<std::int32_t>(statuses ? statuses->size() : 0);
    if (adsLoaded) {
        if (isProcessStatus)
            fastChange = true;
        else
            indexStatus = count;  // ends the sequence now
    }
    ++indexStatus;

    if (indexStatus >= count) {
        unsubscribeLoadHandlers();
        removeInterstitialListener();
        if (EndShowStatus.hasSubscribers()) EndShowStatus.raise();
        if (adsLoaded) {
            try {
                engine::prefs().setInt(NAME_LAST_STARTUP_DAY, engine::device().now().dayOfYear);
                engine::prefs().flush();
            } catch (const std::exception& e) {
                // The day is lost, but the interstitial is still shown and the sequence still ends.
                voLogger.LogException(e);
            }
            showMandatoryInterstitial();
            shown = true;
        }
        firstShow = true;
        return;
    }

    const float share = static_cast<float>(ALL_TIME) / static_cast<float>(count);
    const float wait = fastChange ? static_cast<float>(engine::random().range(2, 4))
                                  : engine::random().range(share * 0.5f, share);
    if (indexStatus != 0 && ChangeStatus.hasSubscribers())
        ChangeStatus.raise((*statuses)[static_cast<std::size_t>(indexStatus)], (share - share * 0.25f) / wait);
    startRoutine(StatusTimer(wait, &VoEvents::NextStatus));
}

engine::Routine VoEvents::StatusTimer(float interval, void (VoEvents::*callback)()) {
    while (interval > acum && !TokenCancel) {
        acum += deltaInterval;
        co_await engine::waitSeconds(deltaInterval);
    }
    acum = 0;
    TokenCancel = false;
    (this->*callback)();
}

}  // namespace VoEvents
