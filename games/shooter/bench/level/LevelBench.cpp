// Frames of the shipped game, headless, with every component of the scene live, as a player meets
// them: the boot scene's one frame, the menu, each level, and the first level filled with many
// more enemies and bullets. Each benchmark reports "allocs_per_frame", the operator-new calls
// its timed frames made (counted by AllocationCount.h), and the live object count.
//
// The levels are reached as in the game: boot scene, menu, then the level (kit components such
// as the ad bridge, the analytics manager and the log console survive and run beside it). The
// player stands still (no input); enemies patrol and, once near, shoot.
// Left out: drawing (headless: the render components run with the null canvas), audio output (no
// device), the Java plug-in (no JVM: its calls fail fast and are logged), the process around the
// loop (see scripts/perf for whole-process boot and memory).
//
//   build/release/games/shooter/bench/level/level_bench --benchmark_filter=LevelFrame

#include "AllocationCount.h"

#include "app/Game.h"
#include "config/VoParseJsonConfig.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/resources/Resources.h"
#include "startup/CustomResourcesManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

void prepareProcess() {
    static const bool done = [] {
        engine::log::setTerminal(false);
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        engine::setDevice(nullptr);
        game::registerAllComponents(game::linkedGame());
        return true;
    }();
    (void)done;
}

void resetBootState() {
    VoConfigsParser::VoParseJsonConfig::ResetClassState();
    CustomCode::CustomResourcesManager::isInit = false;
    CustomCode::CustomResourcesManager::isLoadScript = false;
}

// One game per process, booted to the menu once; benchmarks move it to their scene.
engine::Engine& game() {
    static engine::Engine* engine = [] {
        prepareProcess();
        resetBootState();
        auto* e = new engine::Engine({.contentDir = GAME_CONTENT_DIR});  // lives to the end of the process
        e->setPhysics(physics::makeCollisionWorld());
        e->loadBuildList();
        e->loadFirstScene();
        for (int i = 0; i < 10 && e->activeSceneIndex() != 1; ++i) e->runFrame();
        if (e->activeSceneIndex() != 1) throw std::runtime_error("the boot did not reach the menu");
        return e;
    }();
    return *engine;
}

// Switches to `scene` and runs `warmup` frames so that start steps, first spawns and caches are
// behind us.
engine::Engine& enter(const std::string& scene, int warmup) {
    engine::Engine& e = game();
    if (e.activeSceneName() != scene) {
        e.loadScene(scene);
        e.runFrame();
        if (e.activeSceneName() != scene) throw std::runtime_error("scene " + scene + " did not load");
    }
    for (int i = 0; i < warmup; ++i) e.runFrame();
    return e;
}

// One timed frame; kept out of line so that a profiler can collect exactly the timed frames:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timedFrame*' level_bench ...
[[gnu::noinline]] void timedFrame(engine::Engine& e) { e.runFrame(); }

void timeFrames(benchmark::State& state, engine::Engine& e) {
    const long long before = bench_alloc::allocations();
    {
        const bench_alloc::Traced traced;
        for (auto _ : state) timedFrame(e);
    }
    const long long allocations = bench_alloc::allocations() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(e.allObjects().size());
}

// The boot scene lives for one frame: it reads the configuration, makes the kit's persistent
// objects and switches to the menu at the frame's end (the switch, reading menu.json, is in it).
void BootSceneFrame(benchmark::State& state) {
    prepareProcess();
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetBootState();
        auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.contentDir = GAME_CONTENT_DIR});
        e->setPhysics(physics::makeCollisionWorld());
        e->loadBuildList();
        e->loadFirstScene();
        const long long before = bench_alloc::allocations();
        state.ResumeTiming();
        e->runFrame();
        state.PauseTiming();
        allocations += bench_alloc::allocations() - before;
        if (e->activeSceneIndex() != 1) throw std::runtime_error("the boot scene did not switch to the menu");
        e->shutdown();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BootSceneFrame)->Unit(benchmark::kMicrosecond);

void MenuFrame(benchmark::State& state) { timeFrames(state, enter("menu", 300)); }
BENCHMARK(MenuFrame)->Unit(benchmark::kMicrosecond);

void LevelFrame(benchmark::State& state, const std::string& level) { timeFrames(state, enter(level, 300)); }
BENCHMARK_CAPTURE(LevelFrame, level1, std::string("level1"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LevelFrame, level2, std::string("level2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LevelFrame, level3, std::string("level3"))->Unit(benchmark::kMicrosecond);

// level1 with its nine enemies replaced by `enemies` soldiers (the shipped template, in a grid
// beyond the player's range, so they patrol) and 10 times as many enemy bullets in flight (the
// shipped template, in a grid above the level, all flying the same way, so they stay in flight
// for the whole run). scripts/perf divides the frame by the objects added.
void ScaledLevelFrame(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    const int bullets = enemies * 10;
    engine::Engine& e = enter("level1", 60);
    for (engine::Object* o : e.findAllWithTag("Prot")) e.destroy(*o);
    e.runFrame();
    engine::Object& soldier = e.templateObject("Soldier");
    engine::Object& bullet = e.templateObject("EnemyBullet");
    const int side = static_cast<int>(std::ceil(std::sqrt(enemies)));
    for (int i = 0; i < enemies; ++i) {
        const float x = (static_cast<float>(i % side) - side / 2.0f) * 2.0f;
        const float z = 10.0f + static_cast<float>(i / side) * 2.0f;
        e.instantiate(soldier, engine::Vec3{x, 0, z}, engine::Quat::euler(0, 90, 0));
    }
    const int bulletSide = static_cast<int>(std::ceil(std::sqrt(bullets)));
    for (int i = 0; i < bullets; ++i) {
        const float x = (static_cast<float>(i % bulletSide) - bulletSide / 2.0f) * 1.0f;
        const float z = (static_cast<float>(i / bulletSide) - bulletSide / 2.0f) * 1.0f;
        e.instantiate(bullet, engine::Vec3{x, 20, z}, engine::Quat::euler(0, 90, 0));
    }
    for (int i = 0; i < 10; ++i) e.runFrame();
    const auto liveEnemies = e.findAllWithTag("Prot").size();
    timeFrames(state, e);
    state.counters["enemies"] = static_cast<double>(liveEnemies);
    state.counters["objects_added"] = enemies + bullets;
    // Leave level1 as shipped (a fresh load) for whatever runs next in this process.
    e.loadScene("menu");
    e.runFrame();
}
BENCHMARK(ScaledLevelFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
