#include "menus/NGameMenu.h"

#include "ads/Ad.h"
#include "analytics/SafeAnalytics.h"
#include "menus/NMenu.h"
#include "menus/TemplateWidgets.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "startup/CustomResourcesManager.h"

#include <sstream>

namespace {

const char* stateName(NGameMenuState s) {
    switch (s) {
        case NGameMenuState::Normal: return "Normal";
        case NGameMenuState::Pause: return "Pause";
        case NGameMenuState::Win: return "Win";
        case NGameMenuState::Loss: return "Loss";
        case NGameMenuState::Loading: return "Loading";
    }
    return "Unknown";
}

void setShown(engine::Object* o, bool shown) {
    if (o) o->setActive(shown);
}

std::string number(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}


}  // namespace

bool NGameMenu::IsStandalone() {
    const auto p = engine::device().platform();
    return p == engine::RuntimePlatform::DesktopPlayer || p == engine::RuntimePlatform::Editor;
}

void NGameMenu::trace(const std::string& text) const {
    if (DebugMode) engine::log::info(text);
}

void NGameMenu::onCreated() {
    if (Instance && Instance != this && !Instance->isDestroyed()) {
        engine().destroy(*this);
        return;
    }
    Instance = this;
    if (engine::device().isEditor()) showPauseButton = ShowPauseButtonInEditor;
    if (IsStandalone()) showPauseButton = false;
    SetHandlers();
}

void NGameMenu::SetHandlers() {
    trace("Set Handlers");
    if (BannerClickPause) {
        VoEvents::Ad::Banner::Click.subscribe(this, &NGameMenu::HandleBannerClick);
        trace("Set Banner Click Handler");
    }
    if (FullscreenShowPause) {
        VoEvents::Ad::Interstitial::Impression.subscribe(this, &NGameMenu::HandleInterstitialImpression);
        trace("Set Fullscreen Handler");
    }
    handlersSet = true;
}

void NGameMenu::onDestroyed() {
    if (handlersSet) {
        if (BannerClickPause) {
            VoEvents::Ad::Banner::Click.unsubscribe(this, &NGameMenu::HandleBannerClick);
            trace("Disable Banner Click Handler");
        }
        if (FullscreenShowPause) {
            VoEvents::Ad::Interstitial::Impression.unsubscribe(this, &NGameMenu::HandleInterstitialImpression);
            trace("Disable Fullscreen Handler");
        }
        handlersSet = false;
    }
    if (Instance == this) Instance = nullptr;
}

void NGameMenu::SetWidgets() {
    if (!TemplateRoot) TemplateRoot = FindTemplateRoot(engine());
    FindTemplateWidget(TemplateRoot, TemplateWidget, "TemplateWidget");
    FindTemplateWidget(TemplateRoot, UserWidget, "UserWidget");
    if (!BannerSetter) BannerSetter = object().getComponent<BannerSetup>();
}

void NGameMenu::onStart() {
    if (Instance != this) return;
    SetWidgets();
    DisableAllControls(false);
    if (BannerSetter) FitSpritesToScreen(BannerSetter->menuWidget);
    engine::device().setSleepTimeout(engine::SleepTimeout::NeverSleep);
    if (NMenu::AutoUnlock())
        if (const engine::SceneInfo* next = engine().nextOf(engine().activeSceneIndex())) _nextLevel = next->index;
    setState(NGameMenuState::Normal);
    SafeAnalytics::StartLevel(engine().activeSceneName(), LevelMode);
    if (BannerSetter) BannerSetter->SetBanner();
    if (CustomUI && TemplateWidget) TemplateWidget->object().setActive(false);
}

void NGameMenu::setState(NGameMenuState value) {
    trace(std::string("Change NGameMenu State to ") + stateName(value) + " (from " + stateName(st) + ")");
    st = value;
    engine::Time& t = engine::time();
    switch (value) {
        case NGameMenuState::Normal:
            t.timeScale = cachedTimeScale;
            trace("TimeScale changed to " + number(t.timeScale));
            ShowNormal();
            break;
        case NGameMenuState::Pause:
            cachedTimeScale = t.timeScale;
            t.timeScale = 0;
            trace("TimeScale changed to " + number(t.timeScale));
            ShowPause();
            break;
        case NGameMenuState::Win:
            t.timeScale = winTimeScale;
            ShowWin();
            break;
        case NGameMenuState::Loss:
            t.timeScale = lossTimeScale;
            ShowLoss();
            break;
        case NGameMenuState::Loading:
            t.timeScale = 0;
            ShowLoading();
            break;
    }
}

void NGameMenu::DisableAllControls(bool flag) {
    setShown(pauseButton, showPauseButton && !flag);
    for (engine::Object* o : {menuButton, restartButton, playBackButton, winLabel, nextLevelButton, lossLabel, loadingIndicator,
                              controlWidget, notifyWidget, buttonBGSprite})
        setShown(o, !flag);
    setShown(pauseDim, false);
}

void NGameMenu::ShowNormal() {
    DisableAllControls(true);
    if (showPauseButton) setShown(pauseButton, true);
    setShown(controlWidget, true);
    setShown(notifyWidget, true);
}

void NGameMenu::ShowPause() {
    DisableAllControls(true);
    for (engine::Object* o : {menuButton, restartButton, playBackButton, notifyWidget, buttonBGSprite}) setShown(o, true);
    setShown(pauseDim, true);
}

void NGameMenu::ShowWin() {
    DisableAllControls(true);
    for (engine::Object* o : {menuButton, restartButton, winLabel, notifyWidget, buttonBGSprite}) setShown(o, true);
    if (NMenu::LockedLevels() && !NMenu::AutoUnlock()) return;
    // The scene this level leads to in the build list (none after the last level).
    if (const engine::SceneInfo* next = engine().nextOf(engine().activeSceneIndex())) {
        setShown(nextLevelButton, true);
        NMenu::UnlockLevel(next->index);
    }
}

void NGameMenu::ShowLoss() {
    DisableAllControls(true);
    for (engine::Object* o : {menuButton, restartButton, lossLabel, notifyWidget, buttonBGSprite}) setShown(o, true);
}

void NGameMenu::ShowLoading() {
    DisableAllControls(true);
    setShown(loadingIndicator, true);
}

void NGameMenu::onFrame() {
    if (force_pause) {
        if (force_pause_timer < force_pause_time)
            force_pause_timer += engine::time().deltaTime;
        if (force_pause_timer >= force_pause_time) force_pause = false;
    }
    if (!hidden && UseKeyboardEvents && engine::input().keyDown(engine::KeyCode::Escape)) OnEscapeClick();
}

void NGameMenu::OnEscapeClick() {
    switch (st) {
        case NGameMenuState::Win:
        case NGameMenuState::Loss: OnMenuButton_Click(); break;
        case NGameMenuState::Pause: setState(NGameMenuState::Normal); break;
        case NGameMenuState::Normal: setState(NGameMenuState::Pause); break;
        case NGameMenuState::Loading: break;
    }
}

void NGameMenu::HandleBannerClick() {
    trace("HandleBannerClick");
    if (!force_pause) invoke(0.1f, [this] { ForcePause(); });
}

void NGameMenu::HandleInterstitialImpression() {
    trace("HandleInterstitialImpression");
    if (!force_pause) invoke(0.1f, [this] { ForcePause(); });
}

void NGameMenu::ForcePause() {
    trace("ForcePause try call");
    if (st == NGameMenuState::Pause || force_pause) return;
    trace("ForcePause called");
    force_pause_timer = 0;
    force_pause = true;
    OnEscapeClick();
}

// --- Buttons ---

void NGameMenu::report(engine::Object* button, const char* fallback) const {
    SafeAnalytics::ButtonClick(button ? button->name() : std::string(fallback));
}

void NGameMenu::OnPauseButton_Click() {
    if (st == NGameMenuState::Pause) return;
    report(pauseButton, "pauseButton");
    setState(NGameMenuState::Pause);
}

void NGameMenu::OnPlayBackButton_Click() {
    if (st == NGameMenuState::Normal) return;
    report(playBackButton, "playBackButton");
    setState(NGameMenuState::Normal);
}

void NGameMenu::OnMenuButton_Click() {
    report(menuButton, "menuButton");
    setState(NGameMenuState::Loading);
    startRoutine(LoadByName("menu"));
}

void NGameMenu::OnRestartButton_Click() {
    if (CustomCode::CustomResourcesManager::Instance) CustomCode::CustomResourcesManager::Instance->OnApplicationInactive();
    report(restartButton, "restartButton");
    setState(NGameMenuState::Loading);
    const int index = engine().activeSceneIndex();
    if (AsyncLoad)
        startRoutine(LoadByIndex(index));
    else
        engine().loadScene(index);
}

void NGameMenu::OnNextLevelButton_Click() {
    report(nextLevelButton, "nextLevelButton");
    setState(NGameMenuState::Loading);
    if (!_nextLevelName.empty()) {
        if (AsyncLoad)
            startRoutine(LoadByName(_nextLevelName));
        else
            engine().loadScene(_nextLevelName);
        return;
    }
    // An unset target (0 is the boot scene, never a level) means the scene the build list gives
    // this level as its next.
    const engine::SceneInfo* next = engine().nextOf(engine().activeSceneIndex());
    const int index = _nextLevel > 0 ? _nextLevel : next ? next->index : engine().activeSceneIndex() + 1;
    if (AsyncLoad)
        startRoutine(LoadByIndex(index));
    else
        engine().loadScene(index);
}

void NGameMenu::LoadNextLevel(const std::string& levelName) {
    setState(NGameMenuState::Loading);
    startRoutine(LoadByName(levelName));
}

void NGameMenu::LoadNextLevel(std::int32_t levelNumber) {
    setState(NGameMenuState::Loading);
    if (AsyncLoad)
        startRoutine(LoadByIndex(levelNumber));
    else
        engine().loadScene(levelNumber);
}

engine::Routine NGameMenu::LoadByIndex(int index) {
    if (!AsyncLoad) {
        engine().loadScene(index);
        co_return;
    }
    loading = engine().loadSceneAsync(index);
    while (loading && !loading->isDone()) co_await engine::nextFrame();
}

engine::Routine NGameMenu::LoadByName(std::string name) {
    if (!AsyncLoad) {
        engine().loadScene(name);
        co_return;
    }
    loading = engine().loadSceneAsync(name);
    while (loading && !loading->isDone()) co_await engine::nextFrame();
}

void NGameMenu::OnWon() {
    SafeAnalytics::LevelWin(engine().activeSceneName(), LevelMode);
    if (engine().isLastLevel(engine().activeSceneIndex())) SafeAnalytics::GameOver(LevelMode);
    setState(NGameMenuState::Win);
}

void NGameMenu::OnLost() {
    SafeAnalytics::LevelLose(engine().activeSceneName(), LevelMode);
    setState(NGameMenuState::Loss);
}

void NGameMenu::SetNextLevel(std::int32_t value) {
    if (engine().canLoadScene(value))
        _nextLevel = value;
    else
        engine::log::error("Level " + std::to_string(value) + " not found!");
}

void NGameMenu::SetNextLevelName(const std::string& value) {
    if (value.empty()) {
        _nextLevelName.clear();
    } else if (engine().canLoadScene(value)) {
        _nextLevelName = value;
    } else {
        engine::log::error("Level " + value + " not found!");
    }
}

void NGameMenu::Hide() {
    if (TemplateWidget) TemplateWidget->object().setActive(false);
    hidden = true;
}

void NGameMenu::HideAll() {
    if (TemplateWidget) TemplateWidget->object().setActive(false);
    if (UserWidget) UserWidget->object().setActive(false);
    hidden = true;
}

void NGameMenu::Show() {
    if (!CustomUI && TemplateWidget) TemplateWidget->object().setActive(true);
    hidden = false;
}

void NGameMenu::ShowAll() {
    if (!CustomUI && TemplateWidget) TemplateWidget->object().setActive(true);
    if (UserWidget) UserWidget->object().setActive(true);
    hidden = false;
}

void registerNGameMenu(engine::Registry& r) {
    r.add<NGameMenu>("NGameMenu", "The in-game menu's controller: play, pause, win, loss and loading")
        .field("AsyncLoad", &NGameMenu::AsyncLoad, "Load scenes in the background")
        .field("DebugMode", &NGameMenu::DebugMode, "Write the in-game menu's trace lines to the log")
        .field("CustomUI", &NGameMenu::CustomUI, "The template widget is never shown")
        .field("UseKeyboardEvents", &NGameMenu::UseKeyboardEvents, "React to the Escape key (back on a phone)")
        .field("BannerClickPause", &NGameMenu::BannerClickPause, "Pause when the advertising banner is clicked")
        .field("FullscreenShowPause", &NGameMenu::FullscreenShowPause, "Pause when a full-screen advert is shown")
        .field("ShowPauseButtonInEditor", &NGameMenu::ShowPauseButtonInEditor, "Show the pause button when running as the editor platform")
        .field("winTimeScale", &NGameMenu::winTimeScale, "Time scale while the win screen is up")
        .field("lossTimeScale", &NGameMenu::lossTimeScale, "Time scale while the loss screen is up")
        .field("LevelMode", &NGameMenu::LevelMode, "Level mode sent with every level event to analytics")
        .field("pauseButton", &NGameMenu::pauseButton, "The pause button")
        .field("menuButton", &NGameMenu::menuButton, "The button back to the main menu")
        .field("restartButton", &NGameMenu::restartButton, "The button that plays the level again")
        .field("playBackButton", &NGameMenu::playBackButton, "The button that resumes from pause")
        .field("nextLevelButton", &NGameMenu::nextLevelButton, "The button to the next level, shown after a win")
        .field("winLabel", &NGameMenu::winLabel, "Label shown on a win")
        .field("lossLabel", &NGameMenu::lossLabel, "Label shown on a loss")
        .field("loadingIndicator", &NGameMenu::loadingIndicator, "Indicator shown while a scene loads")
        .field("controlWidget", &NGameMenu::controlWidget, "The on-screen controls, hidden while a panel is up")
        .field("notifyWidget", &NGameMenu::notifyWidget, "The panel of pause, win and loss")
        .field("buttonBGSprite", &NGameMenu::buttonBGSprite, "Background of the panel's buttons")
        .field("pauseDim", &NGameMenu::pauseDim, "Shown behind the pause panel only, to dim the scene")
        .field("TemplateRoot", &NGameMenu::TemplateRoot, "The UI root of the in-game menu")
        .field("TemplateWidget", &NGameMenu::TemplateWidget, "The template's own menu widget")
        .field("UserWidget", &NGameMenu::UserWidget, "The game's own widget shown beside the menu")
        .field("BannerSetter", &NGameMenu::BannerSetter, "Places the menu above the banner strip")
        .operation("OnPauseButton_Click", &NGameMenu::OnPauseButton_Click)
        .operation("OnMenuButton_Click", &NGameMenu::OnMenuButton_Click)
        .operation("OnRestartButton_Click", &NGameMenu::OnRestartButton_Click)
        .operation("OnPlayBackButton_Click", &NGameMenu::OnPlayBackButton_Click)
        .operation("OnNextLevelButton_Click", &NGameMenu::OnNextLevelButton_Click)
        .operation("OnWon", &NGameMenu::OnWon)
        .operation("OnLost", &NGameMenu::OnLost)
        .operation("Hide", &NGameMenu::Hide)
        .operation("HideAll", &NGameMenu::HideAll)
        .operation("Show", &NGameMenu::Show)
        .operation("ShowAll", &NGameMenu::ShowAll)
        .operation("CheckMusic", &NGameMenu::CheckMusic)
        .operation("ForcePause", &NGameMenu::ForcePause);
}
