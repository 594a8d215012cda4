#pragma once
// The on-screen line that tells the player the settings cannot be saved (the device's storage is
// full or cannot be written): drawn over every scene at the top of the screen for SHOW_SECONDS of
// real time, then gone. PrefsHelper shows it once per run, the first time the preferences say
// that what is set stays in memory only.
//
//   UnsavedSettingsNotice::Show();   // makes the notice's object (surviving scene loads)

#include "platform/core/Component.h"

#include <string>

class UnsavedSettingsNotice : public engine::Component {
public:
    static inline const std::string TEXT = "Settings cannot be saved on this device: they last until the game closes.";
    static constexpr float SHOW_SECONDS = 10.0f;

    // Puts the notice on screen, on an object of its own; without a running engine, does nothing.
    static void Show();

    void onStart() override;
    void onOverlay() override;

private:
    double shownAt = 0;
};
