/*
 * Binds text names to the members of the ad bridge in one chained call, so that level data and the
 * plug-in's messages can reach them by name, then hands the same registry on for the banner
 * timer's components.
 */
#include "ads/Registration.h"

#include "ads/VoEvents.h"
#include "ads/VoSDK.h"
#include "platform/core/Reflection.h"

// The using line makes VoEvents mean the class here; without it, &VoEvents::DebugMode would look
// in the namespace of the same name.
void registerAdsComponents(engine::Registry& registry) {
    using VoEvents::VoEvents;
    // The quoted names are the contract with callers outside C++: a member can be renamed freely,
    // but its string must stay. Static members such as customCodeEnable are not bound here.
    registry.add<VoEvents>("VoEvents", "The bridge to the ad plug-in")
        .field("DebugMode", &VoEvents::DebugMode, "Show the ad debug panel; the plug-in starts in test mode")
        .field("AutoInterstitial", &VoEvents::AutoInterstitial, "Tell the plug-in of scene changes, pauses and resumes")
        .operation("onAdEvent", &VoEvents::onAdEvent)
        .operation("onInterstitialLoaded", &VoEvents::onInterstitialLoaded)
        .operation("onInterstitialFailed", &VoEvents::onInterstitialFailed)
        .operation("OnNewScene", &VoEvents::OnNewScene)
        .operation("OnPauseEvent", &VoEvents::OnPauseEvent)
        .operation("OnResumeEvent", &VoEvents::OnResumeEvent)
        .operation("AddAdListener", &VoEvents::AddAdListener)
        .operation("RemoveAdListener", &VoEvents::RemoveAdListener)
        .operation("InitTestParvexSDK", &VoEvents::InitTestParvexSDK)
        .operation("OnClearLog_Click", &VoEvents::OnClearLog_Click)
        .operation("OnShowInterstitial_Click", &VoEvents::OnShowInterstitial_Click)
        .operation("OnBannerAddAdListener_Click", &VoEvents::OnBannerAddAdListener_Click)
        .operation("OnBannerRemoveAdListener_Click", &VoEvents::OnBannerRemoveAdListener_Click)
        .operation("OnInterstitialAddAdListener_Click", &VoEvents::OnInterstitialAddAdListener_Click)
        .operation("OnInterstitialRemoveAdListener_Click", &VoEvents::OnInterstitialRemoveAdListener_Click)
        .operation("OnSocialFB_Click", &VoEvents::OnSocialFB_Click)
        .operation("OnSocialVK_Click", &VoEvents::OnSocialVK_Click);

    // Chained here so that one call to registerAdsComponents covers both sets.
    registerBannerTimerComponents(registry);
}
