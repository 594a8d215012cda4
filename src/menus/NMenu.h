#pragma once
// The main menu controller (scene 1, "menu").
//
// It waits for the bootstrap, starts the localizer, shows the update notice once per process
// (FakeUpdateLogics) or the menu itself, lays out the banner strip, runs the menu's five states
// (Update, Normal, Settings, Loading, Exit), owns the sound and music buttons, answers Escape,
// offers the exit screen (FakeExitLogics) instead of quitting when the ad bridge asks for it, and
// loads the first level when Play is pressed. Its buttons call the *_Click operations by name.
//
// Class-wide it holds which scene Play loads (NextLevel, an offset from the menu's index, or
// NextLevelName; while neither was set, the build list's first level) and the persistent store of
// unlocked levels ("Level_unlocked_<n>"), which the in-game menu uses as well. LockedLevels and
// AutoUnlock read the build list's "lockedLevels" and "autoUnlock" until code sets them. Errors go
// to the engine's log and never stop the menu.

#include "audio/VolumeBar.h"
#include "menus/BannerSetup.h"
#include "menus/NMenuState.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/ui/Widgets.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The menu's init-finished list; it always holds one shared callback that does nothing.
class InitEvent : public engine::CallbackList<> {
public:
    InitEvent() { subscribe(&Nothing); }

private:
    static void Nothing() {}
};

class NMenu : public engine::Component, public Audio::MenuSettingsButtons {
public:
    // --- Options ---
    bool AsyncLoad = false;
    bool CustomUI = false;
    bool UseKeyboardEvents = true;
    bool FakeUpdateUsed = true;
    bool FakeUpdateTest = false;
    bool DebugMode = false;

    // --- Scene references (shown and hidden as whole objects) ---
    engine::Object* playButton = nullptr;
    engine::Object* exitButton = nullptr;
    engine::Object* backButton = nullptr;
    engine::Object* settingsButton = nullptr;
    engine::Object* soundEnabledButton = nullptr;
    engine::Object* musicEnabledButton = nullptr;
    engine::Object* soundDisabledButton = nullptr;
    engine::Object* musicDisabledButton = nullptr;
    engine::Object* LoadingLabel = nullptr;
    engine::Object* LoadingIndicator = nullptr;
    engine::Object* SettingsPanel = nullptr;

    // --- UI references, filled at start when empty ---
    engine::UIRoot* TemplateRoot = nullptr;
    engine::UIWidget* TemplateWidget = nullptr;
    engine::UIWidget* UserWidget = nullptr;
    engine::UIWidget* FakeUpdateWidget = nullptr;
    engine::UIWidget* FakeExitWidget = nullptr;
    BannerSetup* BannerSetter = nullptr;

    InitEvent OnInitComplete;

    // --- Class-wide ---
    static inline NMenu* Instance = nullptr;
    static inline bool InitComplete = false;
    // The run was asked to start at another scene (the designers' "game --scene"): the menu's
    // first visit still starts the localizer, but neither shows the update notice nor lets it run
    // the start-up advert sequence, which would end with a full-screen advert over that scene.
    static inline bool SkipFakeUpdate = false;
    static inline const std::string LEVEL_UNLOCKED_KEY = "Level_unlocked_";
    static inline const std::string TEMPLATE_BUNDLE = "com.company.template";
    static inline const std::string TEST_BUNDLE = "test.test.test";

    static std::int32_t NextLevel() { return _nextLevel; }
    static void SetNextLevel(std::int32_t value);
    static const std::string& NextLevelName() { return _nextLevelName; }
    static void SetNextLevelName(const std::string& value);
    static bool LockedLevels();
    static void SetLockedLevels(bool value) { _lockedLevels = value; }
    static bool AutoUnlock();
    static void SetAutoUnlock(bool value) { _autoUnlock = value; }
    static bool isLevelLocked(std::int32_t number);
    static bool isLevelLocked(const std::string& name);
    static void UnlockLevel(std::int32_t number);
    static void UnlockLevel(const std::string& name);

    // --- State ---
    NMenuState State() const { return st; }
    NMenuState state() const { return st; }
    bool FakeUpdateShown() const { return st == NMenuState::Update; }
    bool FakeExitShown() const { return st == NMenuState::Exit; }
    bool isHidden() const { return hidden; }

    // --- Buttons ---
    void OnPlayButton_Click();
    void OnSettingsButton_Click();
    void OnExitButton_Click();
    void OnBackButton_Click();
    void OnSoundEnabledButton_Click() override;
    void OnMusicEnabledButton_Click() override;
    void OnSoundDisabledButton_Click() override;
    void OnMusicDisabledButton_Click() override;

    void StartFakeUpdate();
    void EndFakeUpdate();
    void StartFakeExit();
    void EndFakeExit();

    void HideAll();
    void Hide();
    void ShowAll();
    void Show();
    void CheckMusic() {}

    void onCreated() override;
    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void SetWidgets();
    void WaitForCustomCode();
    void OnCustomCodeLoaded();
    void CheckBuildParams();
    void ContinueLoad(bool first);
    void SetState(NMenuState value);
    void ShowNormal();
    void ShowSettings();
    void ShowLoading();
    void DisableAllControls(bool flag);
    void RefreshSoundPair();
    void RefreshMusicPair();
    void trace(const std::string& text) const;
    void report(engine::Object* button, const char* fallback) const;
    engine::Routine WaitForLocalizer();
    engine::Routine LoadLevelAsync();
    int PlayTarget() const;  // the build index Play loads when no name is set

    NMenuState st = NMenuState::Normal;
    bool hidden = false;
    std::shared_ptr<engine::SceneLoad> loading;

    static inline std::int32_t _nextLevel = 1;
    static inline std::string _nextLevelName;
    static inline bool _nextLevelSet = false;          // SetNextLevel was given a scene
    static inline std::optional<bool> _lockedLevels;   // unset: the build list's rule
    static inline std::optional<bool> _autoUnlock;
};

void registerNMenu(engine::Registry& r);
