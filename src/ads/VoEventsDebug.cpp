// The ad bridge's test mode and debug panel actions.
//
// Test mode (InitTestParvexSDK, switched on when the live bridge starts with DebugMode) records
// every ad event of the hub in DebugConsole. The panel's buttons clear that text, show an
// interstitial, register and unregister the listeners by hand and send two sample profiles; their
// captions and rectangles are in DebugPanelButtons, for the overlay that draws them.

#include "ads/Ad.h"
#include "ads/VoEvents.h"
#include "ads/VoSocialAPI.h"
#include "native/NativePlugin.h"

namespace VoEvents {

namespace {

// The seven recorders: fixed callbacks, so each has one identity in the hub's lists.
void RecordAdUnknown() { VoEvents::DebugConsole += "Event: Unknown. BannerType: Unknown \n"; }
void RecordBannerUnknown() { VoEvents::DebugConsole += "Event: Unknown. BannerType: Banner \n"; }
void RecordBannerImpression() { VoEvents::DebugConsole += "Event: imp. BannerType: Banner \n"; }
void RecordBannerClick() { VoEvents::DebugConsole += "Event: click. BannerType: Banner \n"; }
void RecordInterstitialUnknown() { VoEvents::DebugConsole += "Event: Unknown. BannerType: Interstitial \n"; }
void RecordInterstitialImpression() { VoEvents::DebugConsole += "Event: imp. BannerType: Interstitial \n"; }
void RecordInterstitialLoaded() { VoEvents::DebugConsole += "Event: loaded. BannerType: Interstitial \n"; }

}  // namespace

void VoEvents::InitTestParvexSDK() {
    Ad::Unknown.subscribe(&RecordAdUnknown);
    Ad::Banner::Unknown.subscribe(&RecordBannerUnknown);
    Ad::Banner::Impression.subscribe(&RecordBannerImpression);
    Ad::Banner::Click.subscribe(&RecordBannerClick);
    Ad::Interstitial::Unknown.subscribe(&RecordInterstitialUnknown);
    Ad::Interstitial::Impression.subscribe(&RecordInterstitialImpression);
    Ad::Interstitial::Loaded.subscribe(&RecordInterstitialLoaded);
}

void VoEvents::OnClearLog_Click() {
    if (DebugMode) DebugConsole = "Console\n";
}

void VoEvents::OnShowInterstitial_Click() {
    if (DebugMode) ShowMandatoryInterstitial();
}

void VoEvents::OnBannerAddAdListener_Click() {
    if (DebugMode) AddAdListener(NativePlugin::AD_TYPE_BANNER);
}

void VoEvents::OnBannerRemoveAdListener_Click() {
    if (DebugMode) RemoveAdListener(NativePlugin::AD_TYPE_BANNER);
}

void VoEvents::OnInterstitialAddAdListener_Click() {
    if (DebugMode) AddAdListener(NativePlugin::AD_TYPE_INTERSTITIAL);
}

void VoEvents::OnInterstitialRemoveAdListener_Click() {
    if (DebugMode) RemoveAdListener(NativePlugin::AD_TYPE_INTERSTITIAL);
}

void VoEvents::OnSocialFB_Click() {
    if (!DebugMode) return;
    SocialAPI::FB profile;
    profile.SetBirthday("10/02/2000").SetGender("male").SetMaritalStatus("single").SetNativeSDK();
}

void VoEvents::OnSocialVK_Click() {
    if (!DebugMode) return;
    SocialAPI::VK profile;
    profile.SetBirthday("20.02.1990").SetGender(1).SetMaritalStatus(6).SetNativeSDK();
}

std::vector<VoEvents::DebugPanelButton> VoEvents::DebugPanelButtons(int screenWidth, int screenHeight) {
    const int w = screenWidth / 2;
    const int h = screenHeight / 2;
    return {
        {"Clear Log", w, h - 200, 100, 100, &VoEvents::OnClearLog_Click},
        {"Show Interstitial", w + 100, h - 200, 130, 100, &VoEvents::OnShowInterstitial_Click},
        {"Banner\n AddAdListener", w, h - 100, 100, 100, &VoEvents::OnBannerAddAdListener_Click},
        {"Banner\n removeAdListener", w + 100, h - 100, 130, 100, &VoEvents::OnBannerRemoveAdListener_Click},
        {"Interstitial\n AddAdListener", w, h, 100, 100, &VoEvents::OnInterstitialAddAdListener_Click},
        {"Interstitial \nremoveAdListener", w + 100, h, 130, 100, &VoEvents::OnInterstitialRemoveAdListener_Click},
        {"SocialSDK FB", w, h + 100, 100, 100, &VoEvents::OnSocialFB_Click},
        {"SocialSDK VK", w + 100, h + 100, 130, 100, &VoEvents::OnSocialVK_Click},
    };
}

}  // namespace VoEvents
