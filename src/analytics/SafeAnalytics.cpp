/*
 * Passes game events on to EventManager while an instance of it exists, and signals level
 * boundaries through two callback lists. The check is made afresh on each call and nothing is
 * queued, so events reported before the manager appears are not sent later.
 */
#include "analytics/SafeAnalytics.h"

#include "analytics/EventManager.h"

namespace {

void doNothing() {}

// The identity of the initial subscriber: an address only this file knows, so that no
// unsubscribe elsewhere can match it.
const char initialSubscriberKey = 0;

// Tests the instance pointer only; the forwards themselves are static calls.
bool live() { return VoAnalytics::EventManager::Instance != nullptr; }

}  // namespace

// Subscribing in the constructor puts this entry in before outside code can reach the list.
EmptyEventType::EmptyEventType() {
    subscribe(Entry{engine::SubscriberId::keyed(&initialSubscriberKey, &initialSubscriberKey), doNothing});
}

using VoAnalytics::EventManager;

void SafeAnalytics::ButtonClick(const Text& name) {
    if (live()) EventManager::ButtonClick(name);
}

// The raise stands outside the check, so level listeners run without a manager too. An exception
// from the forward would skip it.
void SafeAnalytics::StartLevel(const Text& name, const Text& LevelMode) {
    if (live()) EventManager::StartLevel(name, LevelMode);
    StartEvent.raise();
}

void SafeAnalytics::LevelWin(const Text& name, const Text& LevelMode) {
    if (live()) EventManager::LevelWin(name, LevelMode);
    EndEvent.raise();
}

void SafeAnalytics::LevelLose(const Text& name, const Text& LevelMode) {
    if (live()) EventManager::LevelLose(name, LevelMode);
    EndEvent.raise();
}

// Raises the same list as LevelLose, so code that reports a loss and then a game over notifies
// EndEvent's subscribers twice.
void SafeAnalytics::GameOver(const Text& LevelMode) {
    if (live()) EventManager::GameOver(LevelMode);
    EndEvent.raise();
}

void SafeAnalytics::LootAppend(const Text& name, std::int32_t volume) {
    if (live()) EventManager::LootAppend(name, volume);
}

void SafeAnalytics::LootConsume(const Text& name, std::int32_t volume, const Text& target) {
    if (live()) EventManager::LootConsume(name, volume, target);
}

void SafeAnalytics::InappShopButtonClick() {
    if (live()) EventManager::InappShopButtonClick();
}

void SafeAnalytics::InappItemButtonClick(const Text& name, const Text& inappItemID) {
    if (live()) EventManager::InappItemButtonClick(name, inappItemID);
}

void SafeAnalytics::InappPurchaseCompleted(const Text& inappItemID) {
    if (live()) EventManager::InappPurchaseCompleted(inappItemID);
}

void SafeAnalytics::InappPurchaseFailed(const Text& inappItemID) {
    if (live()) EventManager::InappPurchaseFailed(inappItemID);
}

void SafeAnalytics::InappPurchaseCancelled(const Text& inappItemID) {
    if (live()) EventManager::InappPurchaseCancelled(inappItemID);
}

void SafeAnalytics::InappPurchaseRefunded(const Text& inappItemID) {
    if (live()) EventManager::InappPurchaseRefunded(inappItemID);
}

void SafeAnalytics::InappPurchaseRestored(bool result) {
    if (live()) EventManager::InappPurchaseRestored(result);
}
