#pragma once
// The banner-timer host: the plug-in component the start-up bootstrap makes from the resource
// name "VoSDK". It makes sure a configuration reader exists, waits until the configuration is
// read, and then removes its own object. Its class-wide queries report that ads are not disabled
// and that no banner is displayed. It owns a VoTimer, updated each frame while it exists.
//
// Nothing registers a live instance, so the banner-timer calls find none and do nothing.

#include "ads/VoTimer.h"
#include "platform/core/Component.h"

#include <functional>

namespace engine {
class Registry;
}

namespace VoSDK {

class VoSDK : public engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "VoSDK";

    // The live component: never set, so it stays none.
    static inline VoSDK* Instance = nullptr;

    VoTimer timer{1.0f};

    static bool isAdsDisabled() { return false; }
    static bool isBannerDisplayed() { return false; }
    static void DisableAds() {}
    void StartSDKWithoutGeo() {}

    // On the live instance's timer: sets its interval, starts it, and calls callback(false) on
    // every tick. Without a live instance nothing happens.
    static void StartTimerDisplayedBanner(float interval, std::function<void(bool)> callback);
    // Stops the live instance's timer; without one nothing happens.
    static void StopTimerDisplayedBanner();

    // Removes this component's object.
    void LoadPlugin();

    static void Register(engine::Registry& registry);

    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    static inline int bannerTickKey = 0;  // tells the banner tick subscription apart
};

}  // namespace VoSDK

// Registers VoSDK with the reflection registry (the advertising registration calls it).
void registerBannerTimerComponents(engine::Registry& registry);
