#pragma once
// A fixed-interval timer driven by its owner's frames: start it, call update() once per frame,
// and it raises Tick every `interval` seconds of game time (scaled; frozen at time scale 0).
//
//   VoSDK::VoTimer timer(2.0f);
//   timer.Tick.subscribe(this, &Banner::HandleTick);
//   timer.start();
//   void onFrame() override { timer.update(); }
//
// At most one tick per update: after a long frame the remainder may still exceed the interval,
// and the next update ticks again. While the class-wide customCodeEnable is on (the start-up
// bootstrap sets it) every timer takes the class-wide ccInterval as its interval.

#include "platform/core/CallbackList.h"

namespace VoSDK {

using EmptyEvent = engine::CallbackList<>;

class VoTimer {
public:
    // Handed in by the start-up bootstrap.
    static inline bool customCodeEnable = false;
    static inline float ccInterval = 1;

    VoTimer() = default;
    explicit VoTimer(float seconds) : interval(seconds) {}
    VoTimer(const VoTimer& other) : interval(other.interval), accumulator(other.accumulator), isStart(other.isStart) {}
    VoTimer& operator=(const VoTimer& other) {
        interval = other.interval;
        accumulator = other.accumulator;
        isStart = other.isStart;
        return *this;
    }

    float interval = 1;     // seconds between two ticks
    float accumulator = 0;  // game time gathered since the last tick
    bool isStart = false;   // the timer runs
    EmptyEvent Tick;        // raised on each tick; a copied timer starts without subscribers

    // Runs the timer; the accumulator is kept from before.
    void start();
    // Stops the timer; the accumulator is kept.
    void stop();
    // Once per frame: gathers the frame's game time and ticks when an interval is full.
    void update();
};

}  // namespace VoSDK
