#pragma once
// The in-game menu controller of every level scene: the level's play, pause, win, loss and
// loading states with their global time scales, the buttons and labels of each state, Escape, a
// forced pause when the advertising banner is clicked or a full-screen advert is shown (then no
// second forced pause for 1.5 s of game time), level analytics (start, win, loss, game over after
// the last level), unlocking the next level after a win, and loading the next level, the same
// level or the menu.
//
// The player reports OnWon / OnLost on Instance; bullets and music read State(). Its buttons call
// the *_Click operations by name.

#include "menus/BannerSetup.h"
#include "menus/NMenuState.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/ui/Widgets.h"

#include <cstdint>
#include <memory>
#include <string>

class NGameMenu : public engine::Component {
public:
    static inline NGameMenu* Instance = nullptr;  // the live in-game menu

    // --- Options ---
    bool AsyncLoad = false;
    bool DebugMode = false;
    bool CustomUI = false;
    bool UseKeyboardEvents = true;
    bool BannerClickPause = true;
    bool FullscreenShowPause = true;
    bool ShowPauseButtonInEditor = true;
    float winTimeScale = 0;
    float lossTimeScale = 0;
    std::string LevelMode = "Standard";

    // --- Scene references ---
    engine::Object* pauseButton = nullptr;
    engine::Object* menuButton = nullptr;
    engine::Object* restartButton = nullptr;
    engine::Object* playBackButton = nullptr;
    engine::Object* nextLevelButton = nullptr;
    engine::Object* winLabel = nullptr;
    engine::Object* lossLabel = nullptr;
    engine::Object* loadingIndicator = nullptr;
    engine::Object* controlWidget = nullptr;
    engine::Object* notifyWidget = nullptr;
    engine::Object* buttonBGSprite = nullptr;
    engine::Object* pauseDim = nullptr;  // shown behind the pause panel only: it dims the scene
    engine::UIRoot* TemplateRoot = nullptr;
    engine::UIWidget* TemplateWidget = nullptr;
    engine::UIWidget* UserWidget = nullptr;
    BannerSetup* BannerSetter = nullptr;

    NGameMenuState State() const { return st; }
    NGameMenuState state() const { return st; }
    void setState(NGameMenuState value);

    std::int32_t NextLevel() const { return _nextLevel; }
    void SetNextLevel(std::int32_t value);
    const std::string& NextLevelName() const { return _nextLevelName; }
    void SetNextLevelName(const std::string& value);
    static bool IsStandalone();
    bool isHidden() const { return hidden; }
    bool forcePauseBlocked() const { return force_pause; }
    float cachedScale() const { return cachedTimeScale; }

    void OnWon();
    void OnLost();
    void LoadNextLevel(const std::string& levelName);
    void LoadNextLevel(std::int32_t levelNumber);

    void OnPauseButton_Click();
    void OnMenuButton_Click();
    void OnRestartButton_Click();
    void OnPlayBackButton_Click();
    void OnNextLevelButton_Click();

    void Hide();
    void HideAll();
    void Show();
    void ShowAll();
    void CheckMusic() {}

    void HandleBannerClick();
    void HandleInterstitialImpression();
    void ForcePause();
    void OnEscapeClick();

    void onCreated() override;
    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void SetHandlers();
    void SetWidgets();
    void ShowNormal();
    void ShowPause();
    void ShowWin();
    void ShowLoss();
    void ShowLoading();
    void DisableAllControls(bool flag);
    void trace(const std::string& text) const;
    void report(engine::Object* button, const char* fallback) const;
    engine::Routine LoadByIndex(int index);
    engine::Routine LoadByName(std::string name);

    NGameMenuState st = NGameMenuState::Normal;
    float cachedTimeScale = 1;
    std::int32_t _nextLevel = 0;
    std::string _nextLevelName;
    bool showPauseButton = true;
    bool hidden = false;
    bool force_pause = false;
    float force_pause_timer = 0;
    float force_pause_time = 1.5f;
    bool handlersSet = false;
    std::shared_ptr<engine::SceneLoad> loading;
};

void registerNGameMenu(engine::Registry& r);
