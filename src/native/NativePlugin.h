#pragma once
// What the kit's native plug-in is to the rest of the system: three Java classes reached by static
// calls through the engine's Java bridge, and the object whose operations receive its ad
// callbacks. Callers make the calls themselves (engine::java().callStatic(...)) and guard each one
// where it is made: a failure is caught, written through the caller's own logger, and a boolean
// query then counts as false.
//
//   try {
//       engine::java().callStatic(NativePlugin::AD_CLASS, "showInterstitial");
//   } catch (const engine::Exception& e) {
//       logger.LogException(e);
//   }

namespace NativePlugin {

// The ad side: listeners, interstitials, scene notices, user info.
inline constexpr const char* AD_CLASS = "com.vo.events.Event";
// The analytics side: one static method per analytics event.
inline constexpr const char* ANALYTICS_CLASS = "com.vo.analytics.EventGenerator";
// Application start and stop.
inline constexpr const char* LIFECYCLE_CLASS = "com.vo.analytics.LifecycleListener";

// The object the plug-in sends its messages to, and the messages it sends.
inline constexpr const char* MESSAGE_TARGET = "VoEvents";
inline constexpr const char* ON_AD_EVENT = "onAdEvent";
inline constexpr const char* ON_INTERSTITIAL_LOADED = "onInterstitialLoaded";
inline constexpr const char* ON_INTERSTITIAL_FAILED = "onInterstitialFailed";

// Ad types of addAdListener / removeAdListener.
inline constexpr const char* AD_TYPE_BANNER = "banner";
inline constexpr const char* AD_TYPE_INTERSTITIAL = "interstitial";

}  // namespace NativePlugin
