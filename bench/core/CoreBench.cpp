// The engine's per-frame overhead, the cost of copying a hierarchy and of removing objects, and
// the cost of raising a callback list. Also the core workloads scripts/perf compares with a peer
// engine: frames of objects whose component moves the transform by a velocity, creating and
// removing 1,000 copies of a template each frame, and loading a scene file of 1,000 objects.
//
//   build/release/bench/core/core_bench

#include "platform/core/CallbackList.h"
#include "platform/core/Engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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

// Components that override no hook are never listed for a phase, so this frame costs the same at
// any object count: it shows that hook-less components cost nothing, not what a busy frame costs
// (see MoverFrame and HeadlessFrameWithBusyObjects for frames with per-frame work).
void HeadlessFrameHooklessComponentsCostNothing(benchmark::State& state) {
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
BENCHMARK(HeadlessFrameHooklessComponentsCostNothing)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
void registerBenchTypes();

class Part : public engine::Component {
public:
    float speed = 1;
    engine::Object* target = nullptr;
    static void Register(engine::Registry& r) {
        r.add<Part>("BenchPart").field("speed", &Part::speed).field("target", &Part::target);
    }
};

void CopyObjectWithChildren(benchmark::State& state) {
    registerBenchTypes();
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

// Moves its object by a velocity every frame, as a bullet or a patrol does.
class Mover : public engine::Component {
public:
    engine::Vec3 velocity{0, 0, 1};
    void onFrame() override { transform().translate(velocity * engine::time().deltaTime); }
    static void Register(engine::Registry& r) { r.add<Mover>("BenchMover").field("velocity", &Mover::velocity); }
};

void registerBenchTypes() {
    static const bool registered = (Part::Register(engine::registry()), Mover::Register(engine::registry()), true);
    (void)registered;
}

// A frame of `objects` objects each with one Mover (velocities differ): "per_step_ns" in the JSON
// is the frame divided by the component steps. Includes the engine's whole frame (clock, the
// empty phases); leaves out physics (none installed) and drawing.
void MoverFrame(benchmark::State& state) {
    engine::Engine engine;
    const auto objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        engine::Object& o = engine.createObject("Mover");
        o.transform().localPosition = {static_cast<float>(i % 100), 0, static_cast<float>(i / 100)};
        o.addComponent<Mover>()->velocity = {0.001f * static_cast<float>(i % 7), 0, 1};
    }
    engine.runFrame();
    for (auto _ : state) engine.runFrame();
    state.counters["steps"] = objects;
}
BENCHMARK(MoverFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// What MoverFrame's step is measured against: the same data and the same arithmetic (a position
// moved by a velocity times the frame's delta) in a loop a programmer writes without an engine.
// PlainLoopFlat: the positions and velocities in one flat array. PlainLoopHeapVirtual: one heap
// object per mover, reached through a pointer, its step a virtual call (what an engine's
// components are at the least). Time per frame of `n` steps.
struct FlatMover {
    engine::Vec3 position;
    engine::Vec3 velocity;
};

void PlainLoopFlat(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<FlatMover> movers(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        movers[static_cast<std::size_t>(i)] = {{static_cast<float>(i % 100), 0, static_cast<float>(i / 100)},
                                               {0.001f * static_cast<float>(i % 7), 0, 1}};
    float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dt);
        for (FlatMover& m : movers) m.position = m.position + m.velocity * dt;
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = n;
}
BENCHMARK(PlainLoopFlat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

class Steppable {
public:
    virtual ~Steppable() = default;
    virtual void step(float dt) = 0;
};

class HeapMover : public Steppable {
public:
    HeapMover(engine::Vec3 p, engine::Vec3 v) : position(p), velocity(v) {}
    void step(float dt) override { position = position + velocity * dt; }
    engine::Vec3 position;
    engine::Vec3 velocity;
};

void PlainLoopHeapVirtual(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Steppable>> movers;
    for (int i = 0; i < n; ++i)
        movers.push_back(std::make_unique<HeapMover>(engine::Vec3{static_cast<float>(i % 100), 0, static_cast<float>(i / 100)},
                                                     engine::Vec3{0.001f * static_cast<float>(i % 7), 0, 1}));
    float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dt);
        for (const auto& m : movers) m->step(dt);
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = n;
}
BENCHMARK(PlainLoopHeapVirtual)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A frame that makes 1,000 copies of a small template (a root with a Mover and two children
// with a Part each) and removes the 1,000 copies of the frame before: the whole frame is timed,
// the removals at its end and the copies' start steps included.
void Copy1000OfATemplatePerFrame(benchmark::State& state) {
    registerBenchTypes();
    engine::Engine engine;
    engine::Object& original = engine.createObject("Template");
    original.addComponent<Mover>();
    for (int i = 0; i < 2; ++i) {
        engine::Object& child = engine.createObject("Part");
        child.setParent(&original, false);
        child.addComponent<Part>()->target = &original;
    }
    original.setActive(false);
    std::vector<engine::Object*> copies;
    copies.reserve(1000);
    engine.runFrame();
    for (auto _ : state) {
        for (engine::Object* c : copies) engine.destroy(*c);
        copies.clear();
        for (int i = 0; i < 1000; ++i) {
            engine::Object& copy = engine.instantiate(original, engine::Vec3{static_cast<float>(i), 0, 0});
            copy.setActive(true);
            copies.push_back(&copy);
        }
        engine.runFrame();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(Copy1000OfATemplatePerFrame)->Unit(benchmark::kMicrosecond);

// Loading a scene file of 1,000 objects (each a name, a position and a Mover with its velocity)
// as the first scene: reading the file, parsing the JSON, creating the objects and components and
// setting their fields. The file is in the page cache after the first run; the engine's teardown
// is not timed.
void LoadSceneFileOf1000Objects(benchmark::State& state) {
    registerBenchTypes();
    std::string pattern = (std::filesystem::temp_directory_path() / "scene-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "scenes");
    std::ofstream(folder / "scenes.json") << R"({"scenes": ["big"]})";
    {
        std::ofstream scene(folder / "scenes/big.json");
        scene << "{\"objects\": [\n";
        for (int i = 0; i < 1000; ++i)
            scene << (i ? ",\n" : "") << "{\"name\": \"Mover" << i << "\", \"position\": [" << i % 100 << ", 0, " << i / 100
                  << "], \"components\": [{\"type\": \"BenchMover\", \"fields\": {\"velocity\": [0, 0, " << 1 + i % 3 << "]}}]}";
        scene << "\n]}\n";
    }
    for (auto _ : state) {
        auto engine = std::make_unique<engine::Engine>(engine::EngineOptions{.contentDir = folder.string()});
        engine->loadBuildList();
        engine->loadFirstScene();
        state.PauseTiming();
        if (engine->allObjects().size() != 1000) state.SkipWithError("the scene did not load whole");
        engine.reset();
        state.ResumeTiming();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(LoadSceneFileOf1000Objects)->Unit(benchmark::kMillisecond);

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
