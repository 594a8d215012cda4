#include "ads/VoTimer.h"

#include "platform/core/Engine.h"

namespace VoSDK {

void VoTimer::start() {
    if (customCodeEnable) interval = ccInterval;
    isStart = true;
}

void VoTimer::stop() { isStart = false; }

void VoTimer::update() {
    if (customCodeEnable) interval = ccInterval;
    if (!isStart) return;
    accumulator += engine::time().deltaTime;
    if (accumulator >= interval) {
        if (Tick.hasSubscribers()) Tick.raise();
        // Both taken after the subscribers ran: a subscriber may have changed either.
        accumulator -= interval;
    }
}

}  // namespace VoSDK
