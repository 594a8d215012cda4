/*
 * Waits for the parsed configuration and then destroys its own object: onStart hooks LoadPlugin up
 * through isParseEnd, LoadPlugin does the removal, and onDestroyed withdraws the subscription. The
 * static timer calls go through Instance and return at once while it is null.
 */
#include "ads/VoSDK.h"

#include "config/VoParseJsonConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace VoSDK {

using VoConfigsParser::VoParseJsonConfig;

void VoSDK::onStart() {
    // An existing reader is reused; only a null instance leads to a new object.
    if (!VoParseJsonConfig::instance)
        engine().createObject(VoParseJsonConfig::OBJECT_NAME).addComponent<VoParseJsonConfig>();
    VoParseJsonConfig::isParseEnd(this, &VoSDK::LoadPlugin);
}

void VoSDK::onFrame() { timer.update(); }

// A host removed before the configuration was read must not be called back.
void VoSDK::onDestroyed() { VoParseJsonConfig::Init.unsubscribe(engine::SubscriberId::of(this, &VoSDK::LoadPlugin)); }

void VoSDK::LoadPlugin() {
    if (!isDestroyed()) engine().destroy(object());
}

void VoSDK::StartTimerDisplayedBanner(float interval, std::function<void(bool)> callback) {
    if (!Instance) return;
    Instance->timer.interval = interval;
    Instance->timer.start();
    // The key is built from the instance and the address of bannerTickKey, because a lambda has no
    // identity of its own to subscribe under.
    Instance->timer.Tick.subscribe(engine::Subscriber<>{engine::SubscriberId::keyed(Instance, &bannerTickKey),
                                                        [callback = std::move(callback)] {
                                                            // Calling an empty std::function throws
                                                            // std::bad_function_call, hence the check.
                                                            if (callback) callback(false);
                                                        }});
}

void VoSDK::StopTimerDisplayedBanner() {
    if (Instance) Instance->timer.stop();
}

void VoSDK::Register(engine::Registry& registry) {
    registry.add<VoSDK>("VoSDK", "Banner-timer host: waits for the configuration, then removes itself")
        .operation("LoadPlugin", &VoSDK::LoadPlugin)
        .operation("StartSDKWithoutGeo", &VoSDK::StartSDKWithoutGeo);
}

}  // namespace VoSDK

void registerBannerTimerComponents(engine::Registry& registry) { VoSDK::VoSDK::Register(registry); }
