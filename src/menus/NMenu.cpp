#include "menus/NMenu.h"

#include "ads/VoEvents.h"
#include "analytics/SafeAnalytics.h"
#include "audio/PrefsHelper.h"
#include "audio/UserSettings.h"
#include "config/VoConfigRecords.h"
#include "localization/Localizator.h"
#include "menus/TemplateWidgets.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "startup/CustomResourcesManager.h"

#include <algorithm>
#include <cctype>

namespace {

std::string trimmedLower(std::string s) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), space).base(), s.end());
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void setShown(engine::Object* o, bool shown) {
    if (o) o->setActive(shown);
}
void setShown(engine::Component* c, bool shown) {
    if (c) c->object().setActive(shown);
}

bool onIPhone() { return engine::device().platform() == engine::RuntimePlatform::IPhonePlayer; }


}  // namespace

// --- Class-wide: next level and the lock store ---

void NMenu::SetNextLevel(std::int32_t value) {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (e && e->canLoadScene(value)) {
        _nextLevel = value;
        _nextLevelSet = true;
    } else {
        engine::log::error("Level " + std::to_string(value) + " not found!");
    }
}

bool NMenu::LockedLevels() {
    if (_lockedLevels) return *_lockedLevels;
    const engine::Engine* e = engine::Engine::currentOrNull();
    return e && e->levelRules().lockedLevels;
}

bool NMenu::AutoUnlock() {
    if (_autoUnlock) return *_autoUnlock;
    const engine::Engine* e = engine::Engine::currentOrNull();
    return e && e->levelRules().autoUnlock;
}

void NMenu::SetNextLevelName(const std::string& value) {
    if (value.empty()) {
        _nextLevelName.clear();
        return;
    }
    engine::Engine* e = engine::Engine::currentOrNull();
    if (e && e->canLoadScene(value))
        _nextLevelName = value;
    else
        engine::log::error("Level " + value + " not found!");
}

bool NMenu::isLevelLocked(std::int32_t number) { return isLevelLocked(std::to_string(number)); }
bool NMenu::isLevelLocked(const std::string& name) { return PrefsHelper::GetInt(LEVEL_UNLOCKED_KEY + name, 0) > 0; }
void NMenu::UnlockLevel(std::int32_t number) { UnlockLevel(std::to_string(number)); }
void NMenu::UnlockLevel(const std::string& name) { PrefsHelper::SetInt(LEVEL_UNLOCKED_KEY + name, 1); }

// --- Life ---

void NMenu::onCreated() {
    if (Instance && Instance != this && !Instance->isDestroyed()) {
        engine().destroy(*this);
        return;
    }
    Instance = this;
    Audio::MenuSettingsButtons::live = this;
}

void NMenu::onDestroyed() {
    if (Instance == this) Instance = nullptr;
    if (Audio::MenuSettingsButtons::live == this) Audio::MenuSettingsButtons::live = nullptr;
}

void NMenu::trace(const std::string& text) const {
    if (DebugMode) engine::log::info(text);
}

void NMenu::onStart() {
    if (Instance != this) return;
    SetWidgets();
    if (BannerSetter && BannerSetter->menuWidget) {
        if (engine::Object* parent = BannerSetter->menuWidget->object().parent()) parent->setActive(true);
    }
    DisableAllControls(false);
    if (BannerSetter) FitSpritesToScreen(BannerSetter->menuWidget);
    UserSettings::ReadPrefs();
    engine::time().timeScale = 1;
    st = NMenuState::Loading;
    ShowLoading();
    engine::device().setSleepTimeout(engine::SleepTimeout::NeverSleep);
    if (InitComplete) {
        ContinueLoad(false);
    } else {
        startRoutine(WaitForLocalizer());
        WaitForCustomCode();
    }
    if (CustomUI) setShown(TemplateWidget, false);
}

void NMenu::SetWidgets() {
    if (!TemplateRoot) TemplateRoot = FindTemplateRoot(engine());
    FindTemplateWidget(TemplateRoot, TemplateWidget, "TemplateWidget");
    FindTemplateWidget(TemplateRoot, UserWidget, "UserWidget");
    FindTemplateWidget(TemplateRoot, FakeUpdateWidget, "FakeUpdateWidget");
    FindTemplateWidget(TemplateRoot, FakeExitWidget, "FakeExitWidget");
    if (!BannerSetter) BannerSetter = object().getComponent<BannerSetup>();
    if (SettingsPanel)
        SettingsPanel->setActive(false);
    else if (!CustomUI)
        engine::log::error("Settings panel not assigned!");
}

void NMenu::WaitForCustomCode() {
    trace("NMenu: Wait for CustomCode");
    CustomCode::CustomResourcesManager::isInitPlugin(this, &NMenu::OnCustomCodeLoaded);
}

engine::Routine NMenu::WaitForLocalizer() {
    while (!Localizator::isInited) co_await engine::nextFrame();
    if (!FakeUpdateWidget) {
        engine::time().timeScale = 1;
        st = NMenuState::Normal;
        ShowNormal();
    }
}

void NMenu::OnCustomCodeLoaded() {
    if (isDestroyed()) return;
    trace("NMenu: CustomCode loaded");
    CheckBuildParams();
    Localizator::Init();
    if (FakeUpdateUsed && !SkipFakeUpdate)
        StartFakeUpdate();
    else
        ContinueLoad(true);
    OnInitComplete.raise();
    InitComplete = true;
}

void NMenu::CheckBuildParams() {
    const std::string bundle = trimmedLower(VoConfigsParser::VoBuildParamsInside::bundle.value_or(""));
    if (bundle == TEMPLATE_BUNDLE || bundle == TEST_BUNDLE)
        engine::log::error("FATAL ERROR: You need to provide valid vo_builds.txt!");
}

void NMenu::ContinueLoad(bool first) {
    trace(first ? "NMenu: Continue First Load" : "NMenu: Continue Next Load");
    const bool banner = VoConfigsParser::VoBuildParamsInside::hasBanner;
    trace(std::string("NMenu: Set banner to ") + (banner ? "True" : "False"));
    if (BannerSetter) BannerSetter->SetBanner(banner);
    if (Localizator::isInited) {
        engine::time().timeScale = 1;
        st = NMenuState::Normal;
        ShowNormal();
    }
    setShown(FakeUpdateWidget, false);
    setShown(UserWidget, true);
    if (!CustomUI) setShown(TemplateWidget, true);
}

void NMenu::StartFakeUpdate() {
    trace("NMenu: Start Fake Update");
    engine::time().timeScale = 1;
    st = NMenuState::Update;
    setShown(FakeUpdateWidget, true);
    setShown(FakeExitWidget, false);
    setShown(UserWidget, false);
    setShown(TemplateWidget, false);
}

void NMenu::EndFakeUpdate() {
    trace("NMenu: End Fake Update");
    ContinueLoad(true);
}

void NMenu::StartFakeExit() {
    trace("NMenu: Start Fake Exit");
    engine::time().timeScale = 1;
    st = NMenuState::Exit;
    setShown(FakeUpdateWidget, false);
    setShown(FakeExitWidget, true);
    setShown(UserWidget, false);
    setShown(TemplateWidget, false);
}

void NMenu::EndFakeExit() {
    trace("NMenu: End Fake Exit");
    engine::time().timeScale = 1;
    st = NMenuState::Normal;
    ShowNormal();
    setShown(FakeExitWidget, false);
    setShown(UserWidget, true);
    if (!CustomUI) setShown(TemplateWidget, true);
}

// --- States ---

void NMenu::SetState(NMenuState value) {
    engine::time().timeScale = 1;
    st = value;
    if (value == NMenuState::Normal) ShowNormal();
    if (value == NMenuState::Settings) ShowSettings();
    if (value == NMenuState::Loading) ShowLoading();
}

void NMenu::ShowNormal() {
    DisableAllControls(true);
    setShown(SettingsPanel, false);
    setShown(playButton, true);
    if (!onIPhone()) setShown(exitButton, true);
    setShown(settingsButton, true);
}

void NMenu::ShowSettings() {
    DisableAllControls(true);
    setShown(SettingsPanel, true);
    setShown(backButton, true);
    RefreshSoundPair();
    RefreshMusicPair();
}

void NMenu::ShowLoading() {
    DisableAllControls(true);
    setShown(LoadingIndicator, true);
}

void NMenu::DisableAllControls(bool flag) {
    for (engine::Object* o : {playButton, exitButton, backButton, settingsButton, soundEnabledButton, musicEnabledButton,
                              soundDisabledButton, musicDisabledButton, LoadingLabel, LoadingIndicator})
        setShown(o, !flag);
}

void NMenu::RefreshSoundPair() {
    setShown(soundEnabledButton, UserSettings::SoundEnabled());
    setShown(soundDisabledButton, !UserSettings::SoundEnabled());
}

void NMenu::RefreshMusicPair() {
    setShown(musicEnabledButton, UserSettings::MusicEnabled());
    setShown(musicDisabledButton, !UserSettings::MusicEnabled());
}

// --- Buttons ---

void NMenu::report(engine::Object* button, const char* fallback) const {
    SafeAnalytics::ButtonClick(button ? button->name() : std::string(fallback));
}

void NMenu::OnPlayButton_Click() {
    report(playButton, "playButton");
    SetState(NMenuState::Loading);
    if (AsyncLoad) {
        startRoutine(LoadLevelAsync());
    } else if (!_nextLevelName.empty()) {
        engine().loadScene(_nextLevelName);
    } else {
        engine().loadScene(PlayTarget());
    }
}

int NMenu::PlayTarget() const {
    if (!_nextLevelSet)
        if (const engine::SceneInfo* first = engine().firstLevel()) return first->index;
    return engine().activeSceneIndex() + _nextLevel;
}

engine::Routine NMenu::LoadLevelAsync() {
    loading = _nextLevelName.empty() ? engine().loadSceneAsync(PlayTarget()) : engine().loadSceneAsync(_nextLevelName);
    while (loading && !loading->isDone()) co_await engine::nextFrame();
}

void NMenu::OnSettingsButton_Click() {
    report(settingsButton, "settingsButton");
    SetState(NMenuState::Settings);
}

void NMenu::OnBackButton_Click() {
    report(backButton, "backButton");
    SetState(NMenuState::Normal);
}

void NMenu::OnExitButton_Click() {
    report(exitButton, "exitButton");
    if (FakeUpdateUsed && (VoEvents::VoEvents::isShowExitPopup() || FakeUpdateTest))
        StartFakeExit();
    else
        engine::device().quit(0);
}

void NMenu::OnSoundEnabledButton_Click() {
    report(soundEnabledButton, "soundEnabledButton");
    UserSettings::SetSoundEnabled(false);
    RefreshSoundPair();
}

void NMenu::OnSoundDisabledButton_Click() {
    report(soundDisabledButton, "soundDisabledButton");
    UserSettings::SetSoundEnabled(true);
    RefreshSoundPair();
}

void NMenu::OnMusicEnabledButton_Click() {
    report(musicEnabledButton, "musicEnabledButton");
    UserSettings::SetMusicEnabled(false);
    RefreshMusicPair();
}

void NMenu::OnMusicDisabledButton_Click() {
    report(musicDisabledButton, "musicDisabledButton");
    UserSettings::SetMusicEnabled(true);
    RefreshMusicPair();
}

void NMenu::HideAll() {
    setShown(TemplateWidget, false);
    setShown(UserWidget, false);
    hidden = true;
}

void NMenu::Hide() {
    setShown(TemplateWidget, false);
    hidden = true;
}

void NMenu::ShowAll() {
    if (!CustomUI) setShown(TemplateWidget, true);
    setShown(UserWidget, true);
    hidden = false;
}

void NMenu::Show() {
    if (!CustomUI) setShown(TemplateWidget, true);
    hidden = false;
}

void NMenu::onFrame() {
    if (hidden || !UseKeyboardEvents || !engine::input().keyDown(engine::KeyCode::Escape)) return;
    if (st == NMenuState::Settings) {
        SetState(NMenuState::Normal);
    } else if (st == NMenuState::Normal) {
        if (!onIPhone()) OnExitButton_Click();
    }
}

void registerNMenu(engine::Registry& r) {
    r.add<NMenu>("NMenu", "The main menu's controller")
        .field("AsyncLoad", &NMenu::AsyncLoad, "Load the next level in the background")
        .field("CustomUI", &NMenu::CustomUI, "The scene brings its own menu look: the template widget is never shown")
        .field("UseKeyboardEvents", &NMenu::UseKeyboardEvents, "React to the Escape key (back on a phone)")
        .field("FakeUpdateUsed", &NMenu::FakeUpdateUsed, "Show the update notice after start-up and allow the exit offer")
        .field("FakeUpdateTest", &NMenu::FakeUpdateTest, "Test mode: offer the exit screen even when the ad bridge does not ask")
        .field("DebugMode", &NMenu::DebugMode, "Write the \"NMenu: \" trace lines to the log")
        .field("playButton", &NMenu::playButton, "The Play button")
        .field("exitButton", &NMenu::exitButton, "The Exit button")
        .field("backButton", &NMenu::backButton, "The settings panel's Back button")
        .field("settingsButton", &NMenu::settingsButton, "The Settings button")
        .field("soundEnabledButton", &NMenu::soundEnabledButton, "Shown while sound is on; pressing it turns sound off")
        .field("musicEnabledButton", &NMenu::musicEnabledButton, "Shown while music is on; pressing it turns music off")
        .field("soundDisabledButton", &NMenu::soundDisabledButton, "Shown while sound is off; pressing it turns sound on")
        .field("musicDisabledButton", &NMenu::musicDisabledButton, "Shown while music is off; pressing it turns music on")
        .field("LoadingLabel", &NMenu::LoadingLabel, "Label shown while a level loads")
        .field("LoadingIndicator", &NMenu::LoadingIndicator, "Indicator shown while a level loads")
        .field("SettingsPanel", &NMenu::SettingsPanel, "The settings panel")
        .field("TemplateRoot", &NMenu::TemplateRoot, "The UI root of the menu (the only one the template looks at)")
        .field("TemplateWidget", &NMenu::TemplateWidget, "The template's own menu widget")
        .field("UserWidget", &NMenu::UserWidget, "The game's own widget shown beside the menu")
        .field("FakeUpdateWidget", &NMenu::FakeUpdateWidget, "The update-notice screen's widget")
        .field("FakeExitWidget", &NMenu::FakeExitWidget, "The exit-offer screen's widget")
        .field("BannerSetter", &NMenu::BannerSetter, "Places the menus above the banner strip")
        .operation("OnPlayButton_Click", &NMenu::OnPlayButton_Click)
        .operation("OnSettingsButton_Click", &NMenu::OnSettingsButton_Click)
        .operation("OnExitButton_Click", &NMenu::OnExitButton_Click)
        .operation("OnBackButton_Click", &NMenu::OnBackButton_Click)
        .operation("OnSoundEnabledButton_Click", &NMenu::OnSoundEnabledButton_Click)
        .operation("OnMusicEnabledButton_Click", &NMenu::OnMusicEnabledButton_Click)
        .operation("OnSoundDisabledButton_Click", &NMenu::OnSoundDisabledButton_Click)
        .operation("OnMusicDisabledButton_Click", &NMenu::OnMusicDisabledButton_Click)
        .operation("StartFakeUpdate", &NMenu::StartFakeUpdate)
        .operation("EndFakeUpdate", &NMenu::EndFakeUpdate)
        .operation("StartFakeExit", &NMenu::StartFakeExit)
        .operation("EndFakeExit", &NMenu::EndFakeExit)
        .operation("HideAll", &NMenu::HideAll)
        .operation("Hide", &NMenu::Hide)
        .operation("ShowAll", &NMenu::ShowAll)
        .operation("Show", &NMenu::Show)
        .operation("CheckMusic", &NMenu::CheckMusic);
}
