#pragma once
// The analytics facade: the one door for analytics from game and menu code.
//
// Each operation forwards to the same-named event operation of EventManager, with the same
// arguments, only while a live event manager exists; otherwise the event is dropped without a
// word. So game code may report events in every build and every scene, also in a scene started
// without the bootstrap.
//
//   SafeAnalytics::ButtonClick("Play");
//   SafeAnalytics::StartLevel("forest", "Normal");    // forwards, then raises StartEvent
//   SafeAnalytics::StartEvent.subscribe(this, &Music::HandleLevelStart);
//
// Besides forwarding, the facade marks the start and the end of a level: StartLevel raises
// StartEvent; LevelWin, LevelLose and GameOver raise EndEvent. These are raised whether or not
// analytics is live, after the forward. Each list starts with one subscriber that does nothing and
// that no other code can remove, so a raise never meets an empty list. A failure thrown by a
// subscriber is not caught and reaches the caller. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/CallbackList.h"

// A callback list without arguments that always holds its own do-nothing subscriber first.
class EmptyEventType : public engine::CallbackList<> {
public:
    EmptyEventType();
};

class SafeAnalytics {
public:
    using Text = std::optional<std::string>;

    SafeAnalytics() = delete;

    static inline EmptyEventType EndEvent;    // LevelWin, LevelLose, GameOver
    static inline EmptyEventType StartEvent;  // StartLevel

    static void ButtonClick(const Text& name);
    static void StartLevel(const Text& name, const Text& LevelMode);
    static void LevelWin(const Text& name, const Text& LevelMode);
    static void LevelLose(const Text& name, const Text& LevelMode);
    static void GameOver(const Text& LevelMode);
    static void LootAppend(const Text& name, std::int32_t volume);
    static void LootConsume(const Text& name, std::int32_t volume, const Text& target);
    static void InappShopButtonClick();
    static void InappItemButtonClick(const Text& name, const Text& inappItemID);
    static void InappPurchaseCompleted(const Text& inappItemID);
    static void InappPurchaseFailed(const Text& inappItemID);
    static void InappPurchaseCancelled(const Text& inappItemID);
    static void InappPurchaseRefunded(const Text& inappItemID);
    static void InappPurchaseRestored(bool result);
};
