// The engine's per-frame overhead and the cost of raising a callback list.
//
//   build/release/bench/core/core_bench

#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

namespace {

// A component that overrides no hook: the engine should skip it entirely in every phase.
class Idle : public engine::Component {
public:
    int value = 0;
};

class IdleToo : public engine::Component {};

// One that runs every frame, to show what a frame step costs when a component does something.
class Counter : public engine::Component {
public:
    void onFrame() override { ++frames; }
    long frames = 0;
};

void HeadlessFrameWithIdleObjects(benchmark::State& state) {
    engine::Engine engine;
    const auto objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        engine::Object& o = engine.createObject("Object" + std::to_string(i));
        o.addComponent<Idle>();
        o.addComponent<IdleToo>();
        o.addComponent<Idle>();
    }
    engine.runFrame();  // start steps out of the way
    for (auto _ : state) engine.runFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HeadlessFrameWithIdleObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

void HeadlessFrameWithBusyObjects(benchmark::State& state) {
    engine::Engine engine;
    const auto objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        engine::Object& o = engine.createObject("Object" + std::to_string(i));
        o.addComponent<Counter>();
        o.addComponent<Idle>();
        o.addComponent<Counter>();
    }
    engine.runFrame();
    for (auto _ : state) engine.runFrame();
}
BENCHMARK(HeadlessFrameWithBusyObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Listener {
    long calls = 0;
    void Handle() { ++calls; }
};

void RaiseCallbackListWithTenSubscribers(benchmark::State& state) {
    engine::CallbackList<> list;
    Listener listeners[10];
    for (Listener& l : listeners) list.subscribe(&l, &Listener::Handle);
    for (auto _ : state) list.raise();
    benchmark::DoNotOptimize(listeners[9].calls);
}
BENCHMARK(RaiseCallbackListWithTenSubscribers);

}  // namespace
