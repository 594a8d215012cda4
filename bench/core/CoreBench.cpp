// The engine's per-frame overhead, the cost of copying a hierarchy and of removing objects, and
// the cost of raising a callback list.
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

// Copying a template with one root and `children` direct children, each with one component with
// fields; what a level pays when it spawns a composite object. The copies are removed outside the
// timed region so that the live set stays the same from one iteration to the next.
class Part : public engine::Component {
public:
    float speed = 1;
    engine::Object* target = nullptr;
    static void Register(engine::Registry& r) {
        r.add<Part>("BenchPart").field("speed", &Part::speed).field("target", &Part::target);
    }
};

void CopyObjectWithChildren(benchmark::State& state) {
    static const bool registered = (Part::Register(engine::registry()), true);
    (void)registered;
    engine::Engine engine;
    const auto children = static_cast<int>(state.range(0));
    engine::Object& original = engine.createObject("Template");
    original.addComponent<Part>();
    for (int i = 0; i < children; ++i) {
        engine::Object& child = engine.createObject("Child" + std::to_string(i));
        child.setParent(&original, false);
        child.addComponent<Part>()->target = &original;
    }
    engine.runFrame();
    for (auto _ : state) {
        engine::Object& copy = engine.instantiate(original);
        state.PauseTiming();
        engine.destroy(copy);
        engine.runFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (children + 1));
}
BENCHMARK(CopyObjectWithChildren)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A frame that creates one object and removes one (a bullet fired and one that hit), among
// `live` objects that each carry a frame-step component and an idle one. Compare with
// HeadlessFrameWithLiveObjects at the same size: the difference is what the removal costs.
void makeLive(engine::Engine& engine, int live) {
    for (int i = 0; i < live; ++i) {
        engine::Object& o = engine.createObject("Object" + std::to_string(i));
        o.addComponent<Counter>();
        o.addComponent<Idle>();
    }
    engine.runFrame();
}

void HeadlessFrameWithLiveObjects(benchmark::State& state) {
    engine::Engine engine;
    makeLive(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) engine.runFrame();
}
BENCHMARK(HeadlessFrameWithLiveObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void HeadlessFrameRemovingOneObject(benchmark::State& state) {
    engine::Engine engine;
    makeLive(engine, static_cast<int>(state.range(0)));
    engine::Object* bullet = &engine.createObject("Bullet");
    bullet->addComponent<Counter>();
    for (auto _ : state) {
        engine.destroy(*bullet);
        bullet = &engine.createObject("Bullet");
        bullet->addComponent<Counter>();
        engine.runFrame();
    }
}
BENCHMARK(HeadlessFrameRemovingOneObject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
