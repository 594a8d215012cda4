#pragma once
// The two volume sliders of the main menu's settings panel. Each ties the slider on its own object
// to one user volume and keeps it consistent with that kind's on/off switch:
//
//   - dragging the slider stores the volume; dragging it to 0 switches that kind off, dragging it
//     up from 0 switches it on (through the main menu's settings buttons, so the press is reported
//     and the buttons swap);
//   - switching off by the button remembers the slider's value, then moves slider and volume to 0;
//     switching on again restores the remembered value (0.5 for a new bar).
//
//   {"name": "SoundBar", "components": [
//     {"type": "UISprite", ...},
//     {"type": "UISlider", "fields": {"foreground": "SoundBarFill",
//                                     "onChange": [{"target": "SoundBar", "operation": "OnValueChange"}]}},
//     {"type": "SoundVolumeBar"}]}
//
// The bars reach the main menu through MenuSettingsButtons, which the main menu implements and
// installs while it lives, so that this folder does not depend on the menus.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"

namespace Audio {

// The main menu's four settings-button handlers, as the volume bars call them.
class MenuSettingsButtons {
public:
    virtual ~MenuSettingsButtons() = default;
    virtual void OnSoundEnabledButton_Click() = 0;   // switches sound off
    virtual void OnSoundDisabledButton_Click() = 0;  // switches sound on
    virtual void OnMusicEnabledButton_Click() = 0;
    virtual void OnMusicDisabledButton_Click() = 0;

    // The live main menu, or none.
    static inline MenuSettingsButtons* live = nullptr;
};

class SoundVolumeBar : public engine::Component {
public:
    engine::UISlider* bar = nullptr;
    float prevValue = 0.5f;

    void OnValueChange();
    void HandleSoundChanged();

    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    bool subscribed = false;
};

class MusicVolumeBar : public engine::Component {
public:
    engine::UISlider* bar = nullptr;
    float prevValue = 0.5f;

    void OnValueChange();
    void HandleMusicChanged();

    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    bool subscribed = false;
};

// The look-sensitivity slider of the same panel: shows the stored sensitivity, stores what it is
// dragged to. {"type": "LookSensitivityBar"} beside a UISlider whose onChange calls OnValueChange.
class LookSensitivityBar : public engine::Component {
public:
    engine::UISlider* bar = nullptr;

    void OnValueChange();

    void onStart() override;
    void onFrame() override;
};

void registerVolumeBarComponents(engine::Registry& registry);

}  // namespace Audio
