/*
 * Turns analytics calls into static calls on the plug-in's Java classes. Each event method only
 * packs its arguments in the order the Java method expects and hands them to callEvent, which
 * shares one cached class handle, eventGenerator, among the events. The lifecycle methods look up
 * their own class on every call and keep no handle to it. Whatever is thrown inside their try
 * blocks or callEvent's ends in logFailure.
 */
#include "analytics/NativeInfo.h"

#include <exception>

#include "native/NativePlugin.h"

namespace VoAnalytics {

using engine::JavaArg;
namespace Method = NativePlugin::Analytics;

// ---- lifecycle --------------------------------------------------------------------------------

void NativeInfo::StartApp() {
    try {
        // The player class's handle lives only for this read, whether it succeeds or throws.
        const engine::JavaObject activity = engine::currentActivity(engine::java());
        // The lookup names the method as well as the class. The local handle is dropped when the
        // function returns.
        const engine::JavaClass lifecycle =
            engine::java().findClassFor(NativePlugin::LIFECYCLE_CLASS, NativePlugin::ON_APPLICATION_START);
        lifecycle.callStatic(NativePlugin::ON_APPLICATION_START, {JavaArg::object(activity)});
        // Runs last, so a throw in any step above leaves eventGenerator as it was. If it was
        // empty, callEvent makes the handle on the next event; if it was set, this line replaces
        // it.
        eventGenerator = engine::java().findClass(NativePlugin::ANALYTICS_CLASS);
    } catch (...) {
        logFailure();
    }
}

// Leaves eventGenerator alone, so events sent after a pause still go through the cached handle.
void NativeInfo::PauseApp() {
    try {
        const engine::JavaClass lifecycle =
            engine::java().findClassFor(NativePlugin::LIFECYCLE_CLASS, NativePlugin::ON_APPLICATION_STOP);
        lifecycle.callStatic(NativePlugin::ON_APPLICATION_STOP, {});
    } catch (...) {
        logFailure();
    }
}

// A resume repeats the whole start: the activity is read afresh, the start method is called again
// and the event handle is renewed.
void NativeInfo::ResumeApp() { StartApp(); }

// Stores the values on the C++ side only; nothing is sent to Java. An empty optional is stored as
// it is and replaces the initial empty string.
void NativeInfo::SetParams(const Text& _appID, const Text& _payment) {
    appId = _appID;
    payment = _payment;
}

// ---- events -----------------------------------------------------------------------------------

void NativeInfo::startScene(std::int32_t sceneID, const Text& sceneName) {
    callEvent(Method::START_SCENE, {JavaArg::integer(sceneID), JavaArg::text(sceneName)});
}

void NativeInfo::buttonClick(const Text& buttonName) {
    callEvent(Method::BUTTON_CLICK, {JavaArg::text(buttonName)});
}

void NativeInfo::lootAppend(const Text& name, std::int32_t volume) {
    callEvent(Method::LOOT_APPEND, {JavaArg::text(name), JavaArg::integer(volume)});
}

void NativeInfo::lootConsume(const Text& name, std::int32_t volume, const Text& target) {
    // The plug-in takes the target before the volume.
    callEvent(Method::LOOT_CONSUME, {JavaArg::text(name), JavaArg::text(target), JavaArg::integer(volume)});
}

void NativeInfo::startLevel(const Text& name, const Text& mode) {
    callEvent(Method::START_LEVEL, {JavaArg::text(name), JavaArg::text(mode)});
}

void NativeInfo::levelWin(const Text& name, const Text& mode) {
    callEvent(Method::LEVEL_WIN, {JavaArg::text(name), JavaArg::text(mode)});
}

void NativeInfo::levelLose(const Text& name, const Text& mode) {
    callEvent(Method::LEVEL_LOSE, {JavaArg::text(name), JavaArg::text(mode)});
}

void NativeInfo::gameOver(const Text& mode) { callEvent(Method::GAME_OVER, {JavaArg::text(mode)}); }

void NativeInfo::inappShopButtonClick() { callEvent(Method::INAPP_SHOP_BUTTON_CLICK, {}); }

void NativeInfo::inappItemButtonClick(const Text& name, const Text& inappItemID) {
    callEvent(Method::INAPP_ITEM_BUTTON_CLICK, {JavaArg::text(name), JavaArg::text(inappItemID)});
}

void NativeInfo::inappPurchaseCompleted(const Text& inappItemID) {
    callEvent(Method::INAPP_PURCHASE_COMPLETED, {JavaArg::text(inappItemID)});
}

void NativeInfo::inappPurchaseFailed(const Text& inappItemID) {
    callEvent(Method::INAPP_PURCHASE_FAILED, {JavaArg::text(inappItemID)});
}

void NativeInfo::inappPurchaseCancelled(const Text& inappItemID) {
    callEvent(Method::INAPP_PURCHASE_CANCELLED, {JavaArg::text(inappItemID)});
}

void NativeInfo::inappPurchaseRefunded(const Text& inappItemID) {
    callEvent(Method::INAPP_PURCHASE_REFUNDED, {JavaArg::text(inappItemID)});
}

void NativeInfo::inappPurchaseRestored(bool result) {
    callEvent(Method::INAPP_PURCHASE_RESTORED, {JavaArg::boolean(result)});
}

// The text is handed on unchanged; nothing here parses it or checks that it is JSON.
void NativeInfo::Custom(const Text& data) { callEvent(Method::CUSTOM, {JavaArg::text(data)}); }

// ---- calls ------------------------------------------------------------------------------------

void NativeInfo::callEvent(std::string_view method, const engine::JavaArgs& args) {
    try {
        // A handle that could not be made stays unset, so the next event tries again; the failure
        // names the event's method, so that each lost event can be told apart.
        if (!eventGenerator) eventGenerator = engine::java().findClassFor(NativePlugin::ANALYTICS_CLASS, method);
        // A throw from this call does not clear the handle, so the next event reuses it without a
        // new lookup.
        eventGenerator->callStatic(method, args);
    } catch (...) {
        logFailure();
    }
}

// Call this only from inside a catch block: std::current_exception gives a null pointer when no
// exception is being handled.
void NativeInfo::logFailure() {
    // Logging never throws; the failure ends here and the caller goes on.
    voLogger.LogException(std::current_exception());
}

}  // namespace VoAnalytics
