/*
 * Connects the game to the Java ad plug-in in both directions. Once the configuration has been
 * read, LoadPlugin decides whether this component may stay, makes it the single Instance,
 * subscribes its handlers and registers the ad listeners. From then on onFrame watches scene, time
 * scale and orientation and raises class-wide events, whose handlers call the plug-in. Messages
 * from Java come in through onAdEvent and the interstitial callbacks and go out again as events.
 * Calls into Java catch standard exceptions and log them, so a missing plug-in does not stop the
 * game.
 */
#include "ads/VoEvents.h"

#include "ads/Ad.h"
#include "config/VoParseJsonConfig.h"
#include "native/NativePlugin.h"
#include "platform/json/Json.h"

#include <exception>

namespace VoEvents {

namespace {

// Lists without subscribers are passed over, so raising an event is harmless when nobody listens.
void raiseIfHeard(const engine::CallbackList<>& list) {
    if (list.hasSubscribers()) list.raise();
}

// Removes every subscription of `owner` with `method`, however often it was made.
template <class C>
void unsubscribeAll(engine::CallbackList<>& list, C* owner, void (C::*method)()) {
    // The id is built from owner and method together, so other handlers of the same owner stay
    // subscribed.
    const engine::SubscriberId id = engine::SubscriberId::of(owner, method);
    while (list.contains(id)) list.unsubscribe(id);
}

// Subscribes once: a handler already in the list is not added again.
template <class C>
void subscribeOnce(engine::CallbackList<>& list, C* owner, void (C::*method)()) {
    if (!list.contains(engine::SubscriberId::of(owner, method))) list.subscribe(owner, method);
}

// Missing build parameters and a missing payment both come back as an empty string, so LoadPlugin
// has one plain value to compare.
std::string currentPaymentType() {
    const auto params = VoConfigsParser::VoParseJsonConfig::GetVoBuildParams();
    if (!params) return {};
    return params->payment.value_or(std::string());
}

}  // namespace

// ---- Start-up --------------------------------------------------------------------------------

void VoEvents::onCreated() {
    // Works without the bootstrap: the configuration reader is made when nobody made it.
    if (VoConfigsParser::VoParseJsonConfig::instance == nullptr) {
        engine().createObject("VoConfigsParser").addComponent<VoConfigsParser::VoParseJsonConfig>();
    }
    // LoadPlugin may still be waiting on the reader's Init list when this component goes away,
    // which is why onDestroyed takes it off there.
    VoConfigsParser::VoParseJsonConfig::isParseEnd(this, &VoEvents::LoadPlugin);
}

void VoEvents::LoadPlugin() {
    // A second component removes its own object and leaves the first in charge. This comes before
    // any subscription, so there is nothing else to undo.
    if (Instance != nullptr) {
        engine().destroy(object());
        return;
    }

    const std::string payment = currentPaymentType();
    bool admitted = false;
    // One matching entry is enough, and "_ALL" admits whatever the payment is. For example, with
    // entries "a" and "_ALL" a payment of "b" is admitted; with "a" alone it is refused and the
    // object destroyed.
    for (const std::string& entry : PERMISSION_PAYMENT)
        if (entry == payment || entry == "_ALL") admitted = true;
    if (!admitted) {
        engine().destroy(object());
        return;
    }

    Instance = this;
    engine().keepAcrossLoads(object());
    // Java addresses its messages to an object by name, so the object must carry this name before
    // currentObjectName copies it; AddAdListener below sends that copy to the plug-in.
    object().setName(NativePlugin::MESSAGE_TARGET);
    currentObjectName = object().name();

    // This goes by the component's own field. If custom code wants another value, onFrame notices
    // the difference and switches the subscriptions.
    if (AutoInterstitial) SubscribeAutoInterstitial();
    subscribeOnce(ApplicationInactiveEvent, this, &VoEvents::HandleApplicationInactiveEvent);
    subscribeOnce(OrientationChangeEvent, this, &VoEvents::HandleOrientationChangeEvent);
    subscribeOnce(InterstitialLoadedEvent, this, &VoEvents::HandleInterstitialLoadedEvent);
    subscribeOnce(InterstitialFailedEvent, this, &VoEvents::HandleInterstitialFailedEvent);

    // The override has to come before the test below, since it decides whether the test SDK is
    // started.
    if (customCodeEnable) DebugMode = ccDebugMode;
    if (DebugMode) InitTestParvexSDK();

    // A class that cannot be found does not end the start-up: playerActivityContext stays unset,
    // and each later call fails in pluginClass and is logged by its caller.
    try {
        playerActivityContext = engine::java().findClass(NativePlugin::AD_CLASS);
    } catch (const std::exception& e) {
        voLogger.Log(std::string("Can't get java class ") + NativePlugin::AD_CLASS + ". " + e.what());
    }

    AddAdListener(NativePlugin::AD_TYPE_BANNER);
    AddAdListener(NativePlugin::AD_TYPE_INTERSTITIAL);

    // Set before the raise, so that a handler which calls isInitPlugin during EndInit is run at
    // once instead of being added to the list being raised.
    isInit = true;
    raiseIfHeard(EndInit);
}

void VoEvents::SubscribeAutoInterstitial() {
    subscribeOnce(NewSceneEvent, this, &VoEvents::HandleNewSceneEvent);
    subscribeOnce(PauseEvent, this, &VoEvents::HandlePauseEvent);
    subscribeOnce(ResumeEvent, this, &VoEvents::HandleResumeEvent);
}

// Undoes SubscribeAutoInterstitial; the two must name the same three handlers, or one would stay
// active after the switch is turned off.
void VoEvents::UnsubscribeAutoInterstitial() {
    unsubscribeAll(NewSceneEvent, this, &VoEvents::HandleNewSceneEvent);
    unsubscribeAll(PauseEvent, this, &VoEvents::HandlePauseEvent);
    unsubscribeAll(ResumeEvent, this, &VoEvents::HandleResumeEvent);
}

void VoEvents::unsubscribeLoadHandlers() {
    unsubscribeAll(InterstitialLoadedEvent, this, &VoEvents::HandleInterstitialLoadedEvent);
    unsubscribeAll(InterstitialFailedEvent, this, &VoEvents::HandleInterstitialFailedEvent);
}

void VoEvents::UnsubscribeEverything() {
    UnsubscribeAutoInterstitial();
    unsubscribeAll(ApplicationInactiveEvent, this, &VoEvents::HandleApplicationInactiveEvent);
    unsubscribeAll(OrientationChangeEvent, this, &VoEvents::HandleOrientationChangeEvent);
    unsubscribeLoadHandlers();
}

void VoEvents::onDestroyed() {
    // The class-wide lists outlive the component: it must not be called once it is gone.
    VoConfigsParser::VoParseJsonConfig::Init.unsubscribe(this, &VoEvents::LoadPlugin);
    UnsubscribeEverything();
    // Only the component in charge clears the pointer. A duplicate destroyed by LoadPlugin also
    // passes through here and must leave the first one's Instance alone.
    if (Instance == this) Instance = nullptr;
}

// Despite its name this answers nothing: it runs the callback now if start-up is done, otherwise
// when LoadPlugin raises EndInit.
void VoEvents::isInitPlugin(void (*callback)()) {
    if (isInit)
        callback();
    else
        EndInit.subscribe(callback);
}

void VoEvents::isInitPlugin(engine::Subscriber<> callback) {
    if (isInit)
        callback.call();
    else
        EndInit.subscribe(std::move(callback));
}

// ---- The per-frame watch -----------------------------------------------------------------------

void VoEvents::onFrame() {
    // While custom code is enabled its values win over the component's fields on every frame, so a
    // change made to the fields directly does not last.
    if (customCodeEnable) {
        DebugMode = ccDebugMode;
        if (AutoInterstitial != ccAutoInterstitial) {
            AutoInterstitial = ccAutoInterstitial;
            // Everything is removed first and added back only when the new value is true, so the
            // subscriptions match the field either way.
            UnsubscribeAutoInterstitial();
            if (AutoInterstitial) SubscribeAutoInterstitial();
        }
    }

    // Scene change: a new scene restarts the time since load, which brings `time` above it.
    if (time >= engine().timeSinceSceneLoad()) {
        // Example: `time` is 12.0 and the new scene's clock reads 0.1, so the test holds; the name
        // differs, `time` returns to 0 and the event goes out. Loading a scene of the same name
        // raises nothing, and `time` then stands still until the scene's clock has passed it.
        const std::string& scene = engine().activeSceneName();
        if (scene != currentLevel) {
            time = 0;
            currentLevel = scene;
            raiseIfHeard(NewSceneEvent);
        }
    } else {
        // Catches up with the scene's clock one frame at a time, which keeps the two close enough
        // for a restart to show.
        time += engine::time().deltaTime;
    }

    const float scale = engine::time().timeScale;
    // Only passing to or from zero counts as pause or resume: 1 to 0 raises PauseEvent, 0 to 0.5
    // raises ResumeEvent, and 1 to 0.5 is just stored.
    if (scale != currentTimescale) {
        if (scale == 0) {
            // Handlers of PauseEvent still find the old scale in currentTimescale, while those of
            // ResumeEvent find the new one.
            raiseIfHeard(PauseEvent);
            currentTimescale = 0;
        } else {
            // Kept because the next line overwrites the value that tells whether the game was
            // paused.
            const float previous = currentTimescale;
            currentTimescale = scale;
            if (previous == 0) raiseIfHeard(ResumeEvent);
        }
    }

    const engine::ScreenOrientation orientation = engine::device().orientation();
    if (orientation != CurrentOrientation) {
        // Stored before the raise, so handlers read the new orientation.
        CurrentOrientation = orientation;
        raiseIfHeard(OrientationChangeEvent);
    }
}

// These three raise an event by hand and leave the watch's stored state alone, so onFrame still
// raises its own event when it sees a real change.
void VoEvents::OnNewScene() { raiseIfHeard(NewSceneEvent); }
void VoEvents::OnPauseEvent() { raiseIfHeard(PauseEvent); }
void VoEvents::OnResumeEvent() { raiseIfHeard(ResumeEvent); }

// ---- Lifecycle handlers ------------------------------------------------------------------------

void VoEvents::notifyPlugin(const char* handler, const char* method) {
    voLogger.Log(handler);
    // The exception ends here, so a failing plug-in call does not break off the event being raised
    // or the frame that raised it.
    try {
        pluginClass(method).callStatic(method);
    } catch (const std::exception& e) {
        voLogger.LogException(e);
    }
}

// The first text goes only to the log; the second is the Java method called, and must match the
// plug-in's spelling.
void VoEvents::HandleNewSceneEvent() { notifyPlugin("HandleNewSceneEvent", "newSceneEvent"); }
void VoEvents::HandlePauseEvent() { notifyPlugin("HandlePauseEvent", "pauseSceneEvent"); }
void VoEvents::HandleResumeEvent() { notifyPlugin("HandleResumeEvent", "resumeSceneEvent"); }
void VoEvents::HandleApplicationInactiveEvent() {
    notifyPlugin("HandleApplicationInactiveEvent", "applicationInactiveEvent");
}
// Unlike the handlers above, this one only logs and makes no call to Java.
void VoEvents::HandleOrientationChangeEvent() { voLogger.Log("HandleOrientationChangeEvent"); }

void VoEvents::HandleInterstitialLoadedEvent() {
    voLogger.Log("VoEvent: interstitialLoadedEvent");
    adsLoaded = true;
    TokenCancel = true;
}

void VoEvents::HandleInterstitialFailedEvent() {}

// ---- Calls into the plug-in --------------------------------------------------------------------

const engine::JavaClass& VoEvents::pluginClass(const char* method) {
    // Throws instead of returning nothing, so callers handle a missing class just like a failed
    // call. Call it inside a try block; `method` serves only to describe the error.
    if (!playerActivityContext) {
        throw engine::JavaException(engine::JavaException::Kind::ClassNotFound, NativePlugin::AD_CLASS, method,
                                    "the Java class was not obtained at start-up");
    }
    return *playerActivityContext;
}

void VoEvents::AddAdListener(const std::string& bannerType) {
    // Stays false when the call throws, so the console line below reads "Result : False" both for
    // a refusal by the plug-in and for a failed call.
    bool result = false;
    try {
        result = pluginClass("addAdListener")
                     .callStaticBool("addAdListener",
                                     {engine::JavaArg::text(currentObjectName), engine::JavaArg::text(bannerType)});
    } catch (const std::exception& e) {
        voLogger.LogException(e);
    }
    DebugConsole += "AddListener (" + currentObjectName + "," + bannerType + "). Result : " +
                    (result ? "True" : "False") + "\n";
}

void VoEvents::RemoveAdListener(const std::string& bannerType) {
    bool result = false;
    try {
        result = pluginClass("removeAdListener")
                     .callStaticBool("removeAdListener",
                                     {engine::JavaArg::text(currentObjectName), engine::JavaArg::text(bannerType)});
    } catch (const std::exception& e) {
        voLogger.LogException(e);
    }
    DebugConsole += "removeAdListener (" + currentObjectName + "," + bannerType + "). Result : " +
                    (result ? "True" : "False") + "\n";
}

void VoEvents::callVoidMethod(const std::string& name) {
    try {
        pluginClass(name.c_str()).callStatic(name);
        // Reached only when the call has returned, so this log line means success.
        voLogger.Log("VoEvents: call void method " + name);
    } catch (const std::exception& e) {
        voLogger.LogException(e);
    }
}

bool VoEvents::callBoolMethod(const std::string& name) {
    if (name == SET_INTERSTITIAL_LISTENER) {
        // Older plug-ins take the listener without the object name: try that when the call fails.
        bool result = false;
        // Only an exception leads to the second form; a plain false from the first is the
        // plug-in's answer and is returned. The first failure is not logged, because an older
        // plug-in is expected to cause it.
        try {
            result = pluginClass(SET_INTERSTITIAL_LISTENER)
                         .callStaticBool(name, {engine::JavaArg::text(currentObjectName)});
        } catch (const std::exception&) {
            try {
                result = pluginClass(SET_INTERSTITIAL_LISTENER).callStaticBool(name);
            } catch (const std::exception& second) {
                voLogger.LogException(second);
                return false;
            }
        }
        voLogger.Log("VoEvents: call bool method " + name);
        return result;
    }
    try {
        // False can mean either that the plug-in said no or that the call failed; only the log
        // tells them apart.
        const bool result = pluginClass(name.c_str()).callStaticBool(name);
        voLogger.Log("VoEvents: call bool method " + name);
        return result;
    } catch (const std::exception& e) {
        voLogger.LogException(e);
        return false;
    }
}

std::int32_t VoEvents::callIntMethod(const std::string&) { return 0; }

void VoEvents::showInterstitial() { callVoidMethod(SHOW_INTERSTITIAL); }
void VoEvents::showInterstitialOnExit() { callVoidMethod(SHOW_INTERSTITIAL_ON_EXIT); }
void VoEvents::showMandatoryInterstitial() { callVoidMethod(SHOW_MANDATORY_INTERSTITIAL); }
void VoEvents::ShowMandatoryInterstitial() { showMandatoryInterstitial(); }

// Leaving the game and staying in it use different plug-in methods; the flag picks one, so exactly
// one is called.
void VoEvents::ShowExitInterstitials(bool exit) {
    if (exit)
        showInterstitialOnExit();
    else
        showMandatoryInterstitial();
}

bool VoEvents::IsInterstitialLoaded() { return callBoolMethod(IS_INTERSTITIAL_LOADED); }
bool VoEvents::setInterstitialListener() { return callBoolMethod(SET_INTERSTITIAL_LISTENER); }
bool VoEvents::OldSetInterstitialListener() { return callBoolMethod(OLD_SET_INTERSTITIAL_LISTENER); }
void VoEvents::removeInterstitialListener() { callVoidMethod(REMOVE_INTERSTITIAL_LISTENER); }
bool VoEvents::isShowExitPopup() { return ListenerReady; }

// ---- Callbacks from the plug-in ----------------------------------------------------------------

void VoEvents::onAdEvent(const std::string& events) {
    // Both start as "none"; a member that is absent gives no value at all.
    std::optional<std::string> bannerType = "none";
    std::optional<std::string> eventKind = "none";

    const auto readMember = [](const engine::json::Value& root, const char* key,
                               std::optional<std::string>& into) {
        // Returns false only for a member that is present but not a string. An absent one empties
        // the value and still counts as readable.
        const engine::json::Value* member = root.find(key);
        if (member == nullptr) {
            into.reset();
            return true;
        }
        if (!member->isString()) return false;
        into = member->asString();
        return true;
    };

    bool readable = false;
    try {
        const engine::json::Value root = engine::json::parse(events);
        // The checks run left to right and stop at the first failure, so a bad "bannerType" leaves
        // "event" unread.
        readable = root.isObject() && readMember(root, "bannerType", bannerType) &&
                   readMember(root, "event", eventKind);
    } catch (const engine::json::ParseError&) {
        readable = false;
    }
    if (!readable) {
        // The event kind is reset but a banner type already read is kept:
        // {"bannerType":"banner","event":5} ends as an unknown banner event, while text that is
        // not JSON at all ends in OnAdUnknown.
        eventKind = "none";
        DebugConsole += "Error Parse Event. json : " + events + "\n";
        voLogger.Log("Error Parse Event. json : " + events);
    }

    // An emptied value equals none of these texts, so a missing "bannerType" falls to OnAdUnknown
    // and a missing "event" to the Unknown list of its ad type.
    if (bannerType == "banner") {
        if (eventKind == "imp")
            Ad::Banner::OnBannerImpression();
        else if (eventKind == "click")
            Ad::Banner::OnBannerClick();
        else
            Ad::Banner::OnBannerUnknown();
    } else if (bannerType == "interstitial") {
        if (eventKind == "imp")
            Ad::Interstitial::OnInterstitialImpression();
        else if (eventKind == "loaded")
            Ad::Interstitial::OnInterstitialLoaded();
        else
            Ad::Interstitial::OnInterstitialUnknown();
    } else {
        Ad::OnAdUnknown();
    }
}

// Both go to class-wide lists, where this component's own handlers sit beside any that game code
// has added.
void VoEvents::onInterstitialLoaded() { raiseIfHeard(InterstitialLoadedEvent); }
void VoEvents::onInterstitialFailed() { raiseIfHeard(InterstitialFailedEvent); }

void VoEvents::onAdEventStatic(const std::string& events) {
    // Messages that come before LoadPlugin has accepted a component, or after that component is
    // destroyed, are dropped silently; the two functions below do the same.
    if (Instance != nullptr) Instance->onAdEvent(events);
}
void VoEvents::onInterstitialLoadedStatic() {
    if (Instance != nullptr) Instance->onInterstitialLoaded();
}
void VoEvents::onInterstitialFailedStatic() {
    if (Instance != nullptr) Instance->onInterstitialFailed();
}

}  // namespace VoEvents
