#pragma once
// The ad event hub: one class-wide callback list per kind of ad event, for game code to follow.
//
//   VoEvents::Ad::Banner::Click.subscribe(this, &NGameMenu::HandleBannerClick);
//   VoEvents::Ad::Interstitial::Impression.subscribe(this, &NGameMenu::HandleInterstitial);
//
// The ad plug-in bridge (VoEvents::onAdEvent) reads the plug-in's JSON ad event and raises exactly
// one of these lists; the On... operations raise a list by hand. Ad.Interstitial also passes on
// the two interstitial queries game code needs. The classes carry no instance state.

#include "platform/core/CallbackList.h"

namespace VoEvents {

class Ad {
public:
    // An ad event whose ad type is neither banner nor interstitial, or that could not be read.
    static inline engine::CallbackList<> Unknown;
    static void OnAdUnknown();

    class Banner {
    public:
        static inline engine::CallbackList<> Impression;  // a banner was shown
        static inline engine::CallbackList<> Click;       // a banner was clicked
        static inline engine::CallbackList<> Unknown;     // a banner event of another kind
        static void OnBannerImpression();
        static void OnBannerClick();
        static void OnBannerUnknown();
    };

    class Interstitial {
    public:
        static inline engine::CallbackList<> Impression;  // an interstitial was shown
        static inline engine::CallbackList<> Loaded;      // an interstitial finished loading
        static inline engine::CallbackList<> Unknown;     // an interstitial event of another kind
        static void OnInterstitialImpression();
        static void OnInterstitialLoaded();
        static void OnInterstitialUnknown();

        // The plug-in's "isInterstitialLoaded", through the bridge (false on any failure).
        static bool IsInterstitialLoaded();
        // The plug-in's "showMandatoryInterstitial", through the bridge.
        static void ShowMandatoryInterstitial();
    };
};

}  // namespace VoEvents
