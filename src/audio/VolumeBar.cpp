/*
 * Ties three settings sliders to the stored user values. Both volume bars run the same three
 * helpers, and a Kind record supplies the accessors and menu handlers in which sound and music
 * differ. A slider change goes through valueChanged to the settings and on to the menu's switch
 * handlers, while a change of the switch comes back through switchChanged and moves the slider.
 * Each direction acts only when slider and switch disagree, which keeps the two from undoing each
 * other. The look-sensitivity bar has no switch and only loads and stores its value.
 */
#include "audio/VolumeBar.h"

#include "audio/UserSettings.h"
#include "platform/core/Object.h"

namespace Audio {

namespace {

// What both bars do, told once; the kind's settings come in as functions.
struct Kind {
    float (*volume)();
    void (*setVolume)(float);
    bool (*enabled)();
    // The button named for the enabled state is the one that switches the kind off, so switchOff
    // holds the "Enabled" handler and switchOn the "Disabled" one.
    void (MenuSettingsButtons::*switchOff)();
    void (MenuSettingsButtons::*switchOn)();
};

// The entries are matched to Kind's fields by position. The two handlers have the same type, so
// swapping them would still compile and would reverse the switch.
const Kind kSound{&UserSettings::SoundVolume, &UserSettings::SetSoundVolume, &UserSettings::SoundEnabled,
                  &MenuSettingsButtons::OnSoundEnabledButton_Click, &MenuSettingsButtons::OnSoundDisabledButton_Click};
const Kind kMusic{&UserSettings::MusicVolume, &UserSettings::SetMusicVolume, &UserSettings::MusicEnabled,
                  &MenuSettingsButtons::OnMusicEnabledButton_Click, &MenuSettingsButtons::OnMusicDisabledButton_Click};

// The slider pointer is taken by reference so that the lookup fills the component's own member; it
// stays null when the object has no slider, and the other handlers test for that.
void start(engine::Component& self, engine::UISlider*& bar, const Kind& kind) {
    bar = self.object().getComponent<engine::UISlider>();
    if (!bar) return;
    if (bar->foreground) {
        bar->foreground->setEnabled(true);
        bar->refresh();
    }
    bar->setValue(kind.volume());
}

void valueChanged(engine::UISlider* bar, const Kind& kind) {
    if (!bar) return;
    // The value is copied first, so both tests below judge the same number whatever the setter or
    // a menu handler does to the slider.
    const float v = bar->value;
    kind.setVolume(v);
    MenuSettingsButtons* menu = MenuSettingsButtons::live;
    // The volume is already stored here, so without a live menu only the switch stays as it was.
    if (!menu) return;
    if (kind.enabled() && v == 0)
        (menu->*kind.switchOff)();
    else if (!kind.enabled() && v > 0)
        (menu->*kind.switchOn)();
}

void switchChanged(engine::UISlider* bar, float& prevValue, const Kind& kind) {
    if (!bar) return;
    // Example: at 0.7 the button switches sound off, so 0.7 is remembered and slider and volume go
    // to 0; switching on finds the slider at 0 and restores 0.7. After a drag to 0 neither branch
    // applies, and the remembered value is kept.
    if (kind.enabled() && bar->value == 0) {
        kind.setVolume(prevValue);
        bar->setValue(kind.volume());
    } else if (!kind.enabled() && bar->value > 0) {
        // Must be saved before the slider is moved to 0, or there would be nothing to restore.
        prevValue = bar->value;
        kind.setVolume(0);
        bar->setValue(kind.volume());
    }
}

}  // namespace

void SoundVolumeBar::onStart() {
    start(*this, bar, kSound);
    UserSettings::SoundChanged.subscribe(this, &SoundVolumeBar::HandleSoundChanged);
    subscribed = true;
}
void SoundVolumeBar::onFrame() {
    if (bar) bar->refresh();
}
void SoundVolumeBar::OnValueChange() { valueChanged(bar, kSound); }
void SoundVolumeBar::HandleSoundChanged() { switchChanged(bar, prevValue, kSound); }
void SoundVolumeBar::onDestroyed() {
    // The flag limits this to a bar whose onStart ran; a subscription left behind would call into
    // a destroyed component.
    if (subscribed) UserSettings::SoundChanged.unsubscribe(this, &SoundVolumeBar::HandleSoundChanged);
    subscribed = false;
}

void MusicVolumeBar::onStart() {
    start(*this, bar, kMusic);
    UserSettings::MusicChanged.subscribe(this, &MusicVolumeBar::HandleMusicChanged);
    subscribed = true;
}
void MusicVolumeBar::onFrame() {
    if (bar) bar->refresh();
}
void MusicVolumeBar::OnValueChange() { valueChanged(bar, kMusic); }
void MusicVolumeBar::HandleMusicChanged() { switchChanged(bar, prevValue, kMusic); }
void MusicVolumeBar::onDestroyed() {
    if (subscribed) UserSettings::MusicChanged.unsubscribe(this, &MusicVolumeBar::HandleMusicChanged);
    subscribed = false;
}

void LookSensitivityBar::onStart() {
    bar = object().getComponent<engine::UISlider>();
    if (!bar) return;
    if (bar->foreground) {
        bar->foreground->setEnabled(true);
        bar->refresh();
    }
    bar->setValue(UserSettings::LookSensitivity());
}
void LookSensitivityBar::onFrame() {
    if (bar) bar->refresh();
}
void LookSensitivityBar::OnValueChange() {
    // Zero is stored like any other value here, since no switch depends on it.
    if (bar) UserSettings::SetLookSensitivity(bar->value);
}

void registerVolumeBarComponents(engine::Registry& r) {
    // The operation names are the texts that a slider's onChange entry refers to, so renaming one
    // breaks the layouts that use it.
    r.add<LookSensitivityBar>("LookSensitivityBar", "A slider that sets how fast a swipe turns the view")
        .operation("OnValueChange", &LookSensitivityBar::OnValueChange);
    r.add<SoundVolumeBar>("SoundVolumeBar", "A slider that sets the sound volume")
        .field("prevValue", &SoundVolumeBar::prevValue, "Slider value last seen, so a drag is told apart from a set")
        .operation("OnValueChange", &SoundVolumeBar::OnValueChange)
        .operation("HandleSoundChanged", &SoundVolumeBar::HandleSoundChanged);
    r.add<MusicVolumeBar>("MusicVolumeBar", "A slider that sets the music volume")
        .field("prevValue", &MusicVolumeBar::prevValue, "Slider value last seen, so a drag is told apart from a set")
        .operation("OnValueChange", &MusicVolumeBar::OnValueChange)
        .operation("HandleMusicChanged", &MusicVolumeBar::HandleMusicChanged);
}

}  // namespace Audio
