#pragma once
// Small components that shape the menu screens:
//
//   BannerSetup          reserves a strip at the bottom of the screen for the advertising banner
//                        (16 % of the shorter side of the UI's virtual screen) and lifts the menu's
//                        own area (and the game's, when set) above it. The two menus call it.
//   SmartBasedOn         keeps a sprite's aspect-ratio rule in step with the orientation: based on
//                        height in landscape, free in portrait and on a square screen.
//   LoadingBackgroundColor  lets the textured widget of its object drift between eight calm colours
//                        (low saturation, moderate value), so that no frame is a loud pure colour.
//   LoadingIndicator, LoadingRotate  spin their object about its forward axis.
//   ButtonEventControl   a pressed look: the button's scale while it is held (bind OnPress and
//                        OnRelease to the button's press and release), or for as long as Hold
//                        keeps it.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"

#include <vector>

class BannerSetup : public engine::Component {
public:
    engine::UIWidget* menuWidget = nullptr;    // the menu's own area
    engine::UIWidget* bannerWidget = nullptr;  // the banner strip
    engine::UIWidget* userWidget = nullptr;    // the game's own area (optional)
    engine::UIRoot* uiRoot = nullptr;

    void SetBanner(bool value);
    void SetBanner();  // with the build parameter hasBanner
    void ShowBanner();
    void HideBanner();
    // The strip's height in UI units for a root of that manual height on that screen.
    static int BannerUnits(int manualHeight, int screenWidth, int screenHeight);

    void onCreated() override;
};

class SmartBasedOn : public engine::Component {
public:
    engine::UISprite* targetWidget = nullptr;

    void SetBasedOn();
    void onStart() override { SetBasedOn(); }
    void onFrame() override { SetBasedOn(); }
};

class LoadingBackgroundColor : public engine::Component {
public:
    float MaxInterval = 1;

    // The eight colours the background drifts between.
    static const std::vector<engine::Color>& calmColors();

    void NextColor();
    engine::Color target() const { return nextColor; }
    float currentDelay() const { return delay; }
    float lastChange() const { return lastTimeChangedColor; }

    void onStart() override;
    void onFrame() override;
    void onDisabled() override;

private:
    engine::UITexture* tex = nullptr;
    engine::Color currentColor;
    engine::Color nextColor;
    std::vector<engine::Color> colors;
    float delay = 0;
    float lastTimeChangedColor = 0;
};

class LoadingIndicator : public engine::Component {
public:
    float speed = 0;  // degrees per second

    void onStart() override;
    void onFrame() override;

private:
    engine::Transform* own = nullptr;
};

class LoadingRotate : public engine::Component {
public:
    float speed = 256;  // degrees per second

    void onStart() override;
    void onFrame() override;

private:
    engine::Transform* own = nullptr;
};

class ButtonEventControl : public engine::Component {
public:
    engine::Vec3 pressedScale{0.9f, 0.9f, 1};

    void OnPress();
    void OnRelease();
    // Keeps the pressed look after the finger has left, while the press is still being acted on
    // (a screen that changes a moment later); Hold(false) lets go.
    void Hold(bool held);
    bool held() const { return held_; }
    void onCreated() override;

private:
    engine::Vec3 startScale = engine::Vec3::one();
    bool held_ = false;
};

void registerBannerComponents(engine::Registry& r);
