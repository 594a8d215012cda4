/*
 * Turns each named game event into a log line, a raise of the live instance's matching list and a
 * native call, in that order, and runs the component that becomes this live instance. onStart
 * waits for the configuration, after which LoadPlugin either takes Instance or destroys the
 * object. Each frame then compares the active scene and the time scale with the values remembered
 * from before. The event operations are static, so without an instance only the middle step drops
 * out.
 */
#include "analytics/EventManager.h"

#include <string_view>

#include "analytics/NativeInfo.h"
#include "config/VoParseJsonConfig.h"
#include "diagnostics/VoLog.h"
#include "diagnostics/VoLogger.h"
#include "platform/random/Random.h"

namespace VoAnalytics {

namespace {

// How a parameter text shows each kind of value.
std::string text(const EventManager::Text& value) { return value.value_or(std::string()); }
std::string flag(bool value) { return value ? "True" : "False"; }
std::string number(std::int32_t value) { return std::to_string(value); }

// Step 1 of every event: "Event: {name}, parametr: {parameters}" on the analytics line.
void writeEvent(std::string_view name, const std::string& parameters) {
    VoLog::WriteLine("Event: " + std::string(name) + ", parametr: " + parameters);
}

// Step 2: the live instance's list of the event, when there is one with subscribers. A failure
// thrown by a subscriber ends the event here, before its native call.
void raiseOnInstance(EmptyEventHandler EventManager::*list) {
    if (EventManager::Instance == nullptr) return;
    // The list is chosen by pointer to member, so one helper serves all the events. The pointer is
    // applied to Instance, so the null check has to come first.
    const EmptyEventHandler& handler = EventManager::Instance->*list;
    if (handler.hasSubscribers()) handler.raise();
}

}  // namespace

// ---- class-wide event operations ----------------------------------------------------------------

void EventManager::StartScene(std::int32_t sceneID, const Text& sceneName) {
    // The text names the scene before its number, the reverse of the argument order:
    // StartScene(404, "TestScene") logs "sceneName=TestScene, sceneID=404". A missing name is
    // logged as nothing, but the native call receives the optional itself and can still tell it
    // from an empty one.
    writeEvent("StartScene", "sceneName=" + text(sceneName) + ", sceneID=" + number(sceneID));
    raiseOnInstance(&EventManager::StartSceneEvent);
    NativeInfo::startScene(sceneID, sceneName);
}

void EventManager::StartLevel(const Text& nameLevel, const Text& mode) {
    writeEvent("StartLevel", "nameLevel=" + text(nameLevel) + ", mode=" + text(mode));
    raiseOnInstance(&EventManager::StartLevelEvent);
    NativeInfo::startLevel(nameLevel, mode);
}

void EventManager::LevelWin(const Text& nameLevel, const Text& mode) {
    writeEvent("LevelWin", "nameLevel=" + text(nameLevel) + ", mode=" + text(mode));
    raiseOnInstance(&EventManager::LevelWinEvent);
    NativeInfo::levelWin(nameLevel, mode);
}

void EventManager::LevelLose(const Text& nameLevel, const Text& mode) {
    writeEvent("LevelLose", "nameLevel=" + text(nameLevel) + ", mode=" + text(mode));
    raiseOnInstance(&EventManager::LevelLoseEvent);
    NativeInfo::levelLose(nameLevel, mode);
}

void EventManager::GameOver(const Text& mode) {
    writeEvent("GameOver", "mode=" + text(mode));
    raiseOnInstance(&EventManager::GameOverEvent);
    NativeInfo::gameOver(mode);
}

void EventManager::ButtonClick(const Text& nameButton) {
    writeEvent("ButtonClick", "nameButton=" + text(nameButton));
    raiseOnInstance(&EventManager::ButtonClickEvent);
    NativeInfo::buttonClick(nameButton);
}

void EventManager::LootAppend(const Text& name, std::int32_t volume) {
    // The loot events join their parameters with a bare comma, unlike the ", " used elsewhere:
    // LootAppend("TestLoot", 777) logs "name=TestLoot,volume=777". Anything that splits these
    // lines has to accept both forms.
    writeEvent("LootAppend", "name=" + text(name) + ",volume=" + number(volume));
    raiseOnInstance(&EventManager::LootAppendEvent);
    NativeInfo::lootAppend(name, volume);
}

void EventManager::LootConsume(const Text& name, std::int32_t volume, const Text& target) {
    writeEvent("LootConsume", "name=" + text(name) + ",volume=" + number(volume) + ",target=" + text(target));
    raiseOnInstance(&EventManager::LootConsumeEvent);
    NativeInfo::lootConsume(name, volume, target);
}

void EventManager::InappShopButtonClick() {
    writeEvent("InappShopButtonClick", "");
    raiseOnInstance(&EventManager::InappShopButtonClickEvent);
    NativeInfo::inappShopButtonClick();
}

void EventManager::InappItemButtonClick(const Text& name, const Text& inappItemID) {
    writeEvent("InappItemButtonClick", "name=" + text(name) + ", inappItemID=" + text(inappItemID));
    raiseOnInstance(&EventManager::InappItemButtonClickEvent);
    NativeInfo::inappItemButtonClick(name, inappItemID);
}

void EventManager::InappPurchaseCompleted(const Text& inappItemID) {
    writeEvent("InappPurchaseCompleted", "inappItemID=" + text(inappItemID));
    raiseOnInstance(&EventManager::InappPurchaseCompletedEvent);
    NativeInfo::inappPurchaseCompleted(inappItemID);
}

void EventManager::InappPurchaseFailed(const Text& inappItemID) {
    writeEvent("InappPurchaseFailed", "inappItemID=" + text(inappItemID));
    raiseOnInstance(&EventManager::InappPurchaseFailedEvent);
    NativeInfo::inappPurchaseFailed(inappItemID);
}

void EventManager::InappPurchaseCancelled(const Text& inappItemID) {
    writeEvent("InappPurchaseCancelled", "inappItemID=" + text(inappItemID));
    raiseOnInstance(&EventManager::InappPurchaseCancelledEvent);
    NativeInfo::inappPurchaseCancelled(inappItemID);
}

void EventManager::InappPurchaseRefunded(const Text& inappItemID) {
    writeEvent("InappPurchaseRefunded", "inappItemID=" + text(inappItemID));
    raiseOnInstance(&EventManager::InappPurchaseRefundedEvent);
    NativeInfo::inappPurchaseRefunded(inappItemID);
}

void EventManager::InappPurchaseRestored(bool result) {
    writeEvent("InappPurchaseRestored", "result=" + flag(result));
    raiseOnInstance(&EventManager::InappPurchaseRestoredEvent);
    NativeInfo::inappPurchaseRestored(result);
}

void EventManager::Custom(const engine::json::Value& maps) {
    // The event carries a map; anything else is a caller's mistake, logged, and nothing is sent.
    if (!maps.isObject()) {
        // A static operation has no voLogger member to use, so the logger is fetched by its
        // prefix.
        VoLogging::VoLogger::GetInstance("VoAnalytics: ")
            .LogError("Custom takes a map (a JSON object), not " + kindName(maps) + "; the event is not sent");
        return;
    }
    const std::string data = engine::json::write(maps);
    // Custom has no subscriber list, so the event goes straight from the log to the native call.
    writeEvent("Custom", "maps=" + data);
    NativeInfo::Custom(data);
}

// Custom calls this only after isObject() has failed, so objects need no branch here, and whatever
// passes the four checks is reported as null.
std::string EventManager::kindName(const engine::json::Value& value) {
    if (value.isArray()) return "an array";
    if (value.isString()) return "a text";
    if (value.isNumber()) return "a number";
    if (value.isBool()) return "a flag";
    return "null";
}

// ---- admission ----------------------------------------------------------------------------------

void EventManager::onStart() {
    using VoConfigsParser::VoParseJsonConfig;
    if (VoParseJsonConfig::instance == nullptr) {
        engine().createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    }
    // When the configuration is already read, LoadPlugin runs inside this call, so the object may
    // be admitted or marked for removal before onStart returns.
    VoParseJsonConfig::isParseEnd(this, &EventManager::LoadPlugin);
}

void EventManager::LoadPlugin() {
    // A repeated call on the live instance must stop here; otherwise the next check would find
    // Instance set and destroy the live object itself.
    if (Instance == this || isDestroyed()) return;
    if (Instance != nullptr) {
        engine().destroy(object());
        return;
    }

    std::string payment;
    // Without build parameters the payment stays empty and the gate below still runs.
    if (const auto params = VoConfigsParser::VoParseJsonConfig::GetVoBuildParams()) {
        payment = params->payment.value_or(std::string());
    }
    bool permitted = false;
    // One matching entry is enough. The default list {"_ALL"} admits every build, whatever its
    // payment; a list without "_ALL" admits only the exact, case-sensitive payments it names;
    // missing entries are skipped, and an empty list refuses everyone.
    for (const Text& entry : PERMISSION_PAYMENT) {
        if (entry && (*entry == payment || *entry == "_ALL")) permitted = true;
    }
    // Instance is still untouched here, so a refused manager does not block a later candidate.
    if (!permitted) {
        engine().destroy(object());
        return;
    }

    voLogger = VoLogging::VoLogger::GetInstance("VoAnalytics: ");
    // Set before the calls below, so that the StartScene event sent by SetNewLevel already finds
    // this instance's subscribers. AppStart comes ahead of SetNewLevel so that the plug-in hears
    // of the application before its first scene.
    Instance = this;
    engine().keepAcrossLoads(object());
    AppStart();
    takeBootstrapSettings();
    // The scene it is admitted in is reported now: when the configuration arrives over the network,
    // admission comes in the same frame as the bootstrap's switch to the menu, before this
    // component's first frame, which would see only the menu.
    SetNewLevel();
}

void EventManager::AppStart() { NativeInfo::StartApp(); }

// Runs at admission and again every frame, so while customCodeEnable is on, a change made directly
// to DebugMenu or the other three fields lasts only until the next frame. A lasting change has to
// go into the cc fields.
void EventManager::takeBootstrapSettings() {
    if (!customCodeEnable) return;
    DebugMenu = ccDebugMenu;
    DebugMode = ccDebugMode;
    verticalDebugButton = ccVerticalDebugButton;
    horizontalDebugButton = ccHorizontalDebugButton;
}

void EventManager::onDestroyed() {
    // A manager removed before the configuration arrives is still subscribed, and Init would
    // otherwise call LoadPlugin on an object that is gone.
    VoConfigsParser::VoParseJsonConfig::Init.unsubscribe(this, &EventManager::LoadPlugin);
    // The live instance lasts for the run; should its object go all the same (the engine shutting
    // down), the class-wide pointer must not outlive it.
    if (Instance == this) Instance = nullptr;
}

// ---- per-frame work -----------------------------------------------------------------------------

void EventManager::onFrame() {
    // A rejected manager (the bootstrap's second copy, or a build the permission list refuses)
    // waits for its removal at the end of the frame without reporting the scene a second time.
    if (isDestroyed()) return;
    takeBootstrapSettings();
    SetNewLevel();
    ProcessTimescale();
}

// Scenes are told apart by name alone, so reloading the same scene reports nothing. currentLevel
// starts empty, which makes the first named scene count as a change.
void EventManager::SetNewLevel() {
    const std::string& sceneName = engine().activeSceneName();
    if (sceneName == currentLevel) return;
    // Stored before the event goes out: if a subscriber throws or calls back into this method, the
    // scene is not reported a second time.
    currentLevel = sceneName;
    StartScene(engine().activeSceneIndex(), sceneName);
    // This list belongs to the component that saw the change, whereas StartSceneEvent is raised on
    // the live Instance, which may be another manager or none.
    if (NewSceneEvent.hasSubscribers()) NewSceneEvent.raise();
}

// Time scales of 1, 0, 0, 0.5 over four frames give nothing, PauseEvent, PauseEvent, ResumeEvent.
// Only exactly 0 counts as paused; a very slow scale such as 0.01 is running.
void EventManager::ProcessTimescale() {
    const float timeScale = engine::time().timeScale;
    if (timeScale == 0.0f) {
        if (PauseEvent.hasSubscribers()) PauseEvent.raise();
        currentTimescale = 0.0f;
        return;
    }
    // The new scale is stored before ResumeEvent is raised, so subscribers read the current value
    // and one that throws does not cause a second resume in the next frame.
    const float previous = currentTimescale;
    currentTimescale = timeScale;
    if (previous == 0.0f && ResumeEvent.hasSubscribers()) ResumeEvent.raise();
}

void EventManager::onApplicationPause(bool paused) {
    // A manager waiting for its removal stays silent, so the plug-in does not get the same pause
    // or resume from it as well.
    if (isDestroyed()) return;
    if (paused) {
        VoLog::WriteLine("Pause");
        NativeInfo::PauseApp();
    } else {
        VoLog::WriteLine("Resume");
        NativeInfo::ResumeApp();
    }
}

// ---- debug overlay operations -------------------------------------------------------------------

void EventManager::GenerateEvent(const Text& e) {
    // Test events go through the same class-wide operations as real ones, so they are logged,
    // raised and sent to the plug-in. The names must match listGenerateEvents exactly; an entry
    // added there without a branch here gets a menu button that fires nothing.
    if (!e) return;
    const std::string& name = *e;
    if (name == "ButtonClick") {
        ButtonClick("TestClick");
    } else if (name == "StartLevel") {
        StartLevel("TestLevel", "TestMode");
    } else if (name == "LootConsume") {
        LootConsume("TestLoot", 666, "waste_of_money");
    } else if (name == "LootAppend") {
        LootAppend("TestLoot", 777);
    } else if (name == "LevelWin") {
        LevelWin("TestLevel", "TestMode");
    } else if (name == "LevelLose") {
        LevelLose("TestLevel", "TestMode");
    } else if (name == "InappShopButtonClick") {
        InappShopButtonClick();
    } else if (name == "InappPurchaseRestored") {
        InappPurchaseRestored(true);
    } else if (name == "InappPurchaseRefunded") {
        InappPurchaseRefunded("TestInappID");
    } else if (name == "InappPurchaseFailed") {
        InappPurchaseFailed("TestInappID");
    } else if (name == "InappPurchaseCancelled") {
        InappPurchaseCancelled("TestInappID");
    } else if (name == "InappPurchaseCompleted") {
        InappPurchaseCompleted("TestInappID");
    } else if (name == "InappItemButtonClick") {
        InappItemButtonClick("TestNameInApp", "TestInappID");
    } else if (name == "GameOver") {
        GameOver("TestMode");
    } else if (name == "StartScene") {
        StartScene(404, "TestScene");
    } else if (name == "Custom") {
        engine::json::Value maps = engine::json::Value::object();
        maps.set("key1", "value1");
        maps.set("key2", "value2");
        Custom(maps);
    }
}

void EventManager::RandomGenerate() {
    // The result is used as an index without a check, so the upper bound has to be exclusive: 16
    // entries give 0 to 15.
    const int index = engine::random().range(0, static_cast<int>(listGenerateEvents.size()));
    GenerateEvent(listGenerateEvents[static_cast<std::size_t>(index)]);
}

void EventManager::GenerateEventsStart() {
    isGenerateEvent = true;
    // Each start adds a repeating timer, so two starts without a stop fire at double the rate. The
    // overlay offers the start only while isGenerateEvent is false; other callers have to check it
    // themselves.
    generatorTimers_.push_back(invokeRepeating(0.3f, 0.1f, [this] { RandomGenerate(); }));
}

void EventManager::GenerateEventsStop() {
    isGenerateEvent = false;
    // Cancels every timer started so far, not just the latest. Clearing the list afterwards keeps
    // a later stop from cancelling old ids again, and a stop with no timers does nothing here.
    for (const engine::TimerId id : generatorTimers_) cancelInvoke(id);
    generatorTimers_.clear();
}

}  // namespace VoAnalytics
