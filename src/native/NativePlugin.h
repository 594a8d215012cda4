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

// LIFECYCLE_CLASS's static methods: "onApplicationStart"(activity) and "onApplicationStop"().
inline constexpr const char* ON_APPLICATION_START = "onApplicationStart";
inline constexpr const char* ON_APPLICATION_STOP = "onApplicationStop";

// ANALYTICS_CLASS's static methods, none with a result. Texts are Java strings (a missing text
// is null), counts Java ints, flags Java booleans; arguments in the order shown.
namespace Analytics {
inline constexpr const char* START_SCENE = "generateStartSceneEvent";                 // (int sceneID, String sceneName)
inline constexpr const char* BUTTON_CLICK = "generateButtonClickEvent";               // (String buttonName)
inline constexpr const char* LOOT_APPEND = "generateLootAppendEvent";                 // (String name, int volume)
inline constexpr const char* LOOT_CONSUME = "generateLootConsumeEvent";               // (String name, String target, int volume)
inline constexpr const char* START_LEVEL = "generateStartLevelEvent";                 // (String name, String mode)
inline constexpr const char* LEVEL_WIN = "generateWinLevelEvent";                     // (String name, String mode)
inline constexpr const char* LEVEL_LOSE = "generateLevelLoseEvent";                   // (String name, String mode)
inline constexpr const char* GAME_OVER = "generateGameOverEvent";                     // (String mode)
inline constexpr const char* INAPP_SHOP_BUTTON_CLICK = "generateInAppShopButtonClickEvent";      // ()
inline constexpr const char* INAPP_ITEM_BUTTON_CLICK = "generateInAppItemButtonClickEvent";      // (String name, String inappItemID)
inline constexpr const char* INAPP_PURCHASE_COMPLETED = "generateInAppPurchaseCompletedEvent";   // (String inappItemID)
inline constexpr const char* INAPP_PURCHASE_FAILED = "generateInAppPurchaseFailedEvent";         // (String inappItemID)
inline constexpr const char* INAPP_PURCHASE_CANCELLED = "generateInAppPurchaseCanceledEvent";    // (String inappItemID)
inline constexpr const char* INAPP_PURCHASE_REFUNDED = "generateInAppPurchaseRefundedEvent";     // (String inappItemID)
inline constexpr const char* INAPP_PURCHASE_RESTORED = "generateInAppPurchaseRestoredEvent";     // (boolean result)
inline constexpr const char* CUSTOM = "generateCustomEvent";                          // (String data), a JSON object text
}  // namespace Analytics

// The object the plug-in sends its messages to, and the messages it sends.
inline constexpr const char* MESSAGE_TARGET = "VoEvents";
inline constexpr const char* ON_AD_EVENT = "onAdEvent";
inline constexpr const char* ON_INTERSTITIAL_LOADED = "onInterstitialLoaded";
inline constexpr const char* ON_INTERSTITIAL_FAILED = "onInterstitialFailed";

// Ad types of addAdListener / removeAdListener.
inline constexpr const char* AD_TYPE_BANNER = "banner";
inline constexpr const char* AD_TYPE_INTERSTITIAL = "interstitial";

}  // namespace NativePlugin
