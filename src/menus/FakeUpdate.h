#pragma once
// The update notice shown once per process right after start-up, while the ad bridge's start-up
// pop-up sequence runs: a label with status lines (the localized strings "fake_0", "fake_1", ...)
// over a spinning indicator and, if wanted, a colour-cycling background.
//
//   FakeUpdateInterface  the view: shows Status in its label, sets the indicator's speed.
//   FakeUpdateLogics     the controller in the menu scene: starts after the main menu's first
//                        initialisation (NMenu::OnInitComplete), hands the lines to the ad bridge
//                        (or, in the menu's test mode, shows each for TestTime seconds) and, one
//                        second after the sequence ends, hands back with NMenu::EndFakeUpdate().
//                        With no "fake_0" string, or when the bridge does not ask for the
//                        sequence, it hands back at once.
//   DefaultFakeUpdate    a stand-alone variant for a scene of its own: shows "Loading" lines and
//                        then loads the next scene. Its text is drawn by the immediate-mode GUI
//                        (DrawNotice, at the rectangle LabelRect gives).

#include "menus/BannerSetup.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/ui/Widgets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FakeUpdateInterface : public engine::Component {
public:
    LoadingBackgroundColor* back = nullptr;
    engine::UILabel* LoadingLabel = nullptr;
    LoadingRotate* Rotator = nullptr;
    float MaxRotateSpeed = 256;
    std::string Status = "TEST";
    bool colorize = false;

    void SetRotateSpeed(float value);

    void onStart() override;
    void onFrame() override;
};

class FakeUpdateLogics : public engine::Component {
public:
    FakeUpdateInterface* Interface = nullptr;
    float TestTime = 0;
    bool SkipStatuses = true;

    // The lines under "fake_0", "fake_1", ... up to the first missing key.
    static std::vector<std::string> LoadStatusLines();
    const std::optional<std::vector<std::string>>& statuses() const { return Statuses; }

    void HandleOnInitComplete();
    void HandleChangeStatus(std::string text, float factor);
    void HandleEndShowStatus();

    void onCreated() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void TestStep();
    void NormalStart();
    engine::Routine EndFakeUpdate();

    bool test = false;
    std::int32_t testStatus = 0;
    float testTimer = 0;
    std::optional<std::vector<std::string>> Statuses;
    bool subscribedMenu = false;
    bool subscribedBridge = false;
};

class DefaultFakeUpdate : public engine::Component {
public:
    static inline const std::vector<std::string> STATUSES = {"Loading", "Loading.", "Loading..", "Loading..."};

    bool debugMode = false;
    const std::string& loadingText() const { return loading; }

    // Where the line is drawn on a screen of width × height pixels, and its font size.
    struct Placement {
        int x, y, width, height, fontSize;
    };
    static Placement LabelRect(int screenWidth, int screenHeight);

    void OnVoEventsInitialized();
    void HandleChangeStatus(std::string text, float factor);
    void HandleEndShowStatus();
    void NextLevel();

    void onStart() override;
    void onOverlay() override { DrawNotice(); }
    void onDestroyed() override;

    // Draws `loading` as a label at LabelRect with the default label style (FakeUpdateDrawing.cpp).
    void DrawNotice();

private:
    std::string loading;
    bool subscribed = false;
};

// The exit offer's controller. Return goes back to the menu a second after the press; for that
// second the return button keeps its pressed look (returnButton) and a bar fills across it
// (returnProgress, a display slider whose object is shown only meanwhile), so the press reads as
// taken.
class FakeExitLogics : public engine::Component {
public:
    bool DebugMode = false;
    ButtonEventControl* returnButton = nullptr;   // optional
    engine::UISlider* returnProgress = nullptr;  // optional

    // Seconds between the Return press and the menu.
    static constexpr float kReturnDelay = 1;

    bool offerTicked() const { return showOffer; }
    // Whether a Return press is being acted on.
    bool returning() const { return returnStart.has_value(); }
    void CloseApp();
    void Return();
    void OfferValueChanged();

    void onFrame() override;

private:
    void trace(const std::string& text) const;
    engine::Routine BackToMenu();
    void showReturn(bool shown);

    bool showOffer = true;
    std::optional<double> returnStart;  // game time of the press being acted on
};

void registerFakeScreens(engine::Registry& r);
