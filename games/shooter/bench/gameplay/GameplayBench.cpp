// The cost of one headless frame of play: every shipped level as it ships (the player standing at
// its start, the enemies patrolling, the in-game menu live), and a level scaled up to many enemies
// and bullets. Measured: Engine::runFrame with the collision world on Bullet, the animators, the
// gameplay components and the menus' UI layout and hit tests. Left out: drawing and audio (the
// headless run has neither), and the input backend.
#include "app/Game.h"
#include "gameplay/Enemies.h"
#include "gameplay/Player.h"
#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

void setUp() {
    static bool once = [] {
        engine::log::setTerminal(false);
        game::registerAllComponents(game::linkedGame());
        return true;
    }();
    (void)once;
    engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
    engine::setInput(nullptr);
    engine::random().seed(1);
}

std::unique_ptr<engine::Engine> loadLevel(const std::string& name) {
    auto e = std::make_unique<engine::Engine>(engine::EngineOptions{.contentDir = GAME_CONTENT_DIR});
    e->setPhysics(physics::makeCollisionWorld());
    e->addFrameStartHook([] { engine::input().beginFrame(); });
    e->loadBuildList();
    for (const auto& s : e->buildList())
        if (s.name == name) e->setBuildList({s});
    if (e->buildList().size() != 1) throw std::runtime_error("no scene " + name);
    e->loadFirstScene();
    for (int k = 0; k < 30; ++k) e->runFrame();  // past the start steps and the first physics steps
    return e;
}

void BM_LevelFrame(benchmark::State& state, const char* level) {
    setUp();
    auto e = loadLevel(level);
    for (auto _ : state) e->runFrame();
    state.counters["enemies"] = static_cast<double>(e->findAllWithTag("Prot").size());
    state.counters["colliders"] = static_cast<double>(physics::currentWorld().colliderCount());
}
BENCHMARK_CAPTURE(BM_LevelFrame, level1, "level1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LevelFrame, level2, "level2")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LevelFrame, level3, "level3")->Unit(benchmark::kMicrosecond);

// Level 1 with its walls moved out to a field of range(0) extra soldiers on a grid 6 units apart
// (patrolling, each with its animator and collider), and range(1) bullets in flight between the
// rows, so that the broadphase carries them all every step. The player stands in the middle, so a
// few soldiers engage it and fire. Bullets that hit something are replaced, so the count holds.
void BM_ScaledLevelFrame(benchmark::State& state) {
    setUp();
    auto e = loadLevel("level1");
    const int enemies = static_cast<int>(state.range(0));
    const int bullets = static_cast<int>(state.range(1));
    // The field holds the soldiers, or ten bullets per cell when there are more of those.
    const int cells = std::max({1, enemies, bullets / 10});
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
    const float half = side * 3.0f;
    engine::Object& soldier = e->templateObject("Soldier");
    engine::Object& bullet = e->templateObject("EnemyBullet");
    // The arena grows to hold the field: walls and floor pushed out and stretched.
    const float grow = std::max(1.0f, (half + 2) / 12);
    for (const char* name : {"WallNorth", "WallSouth", "WallEast", "WallWest", "Floor"})
        if (engine::Object* w = e->find(name)) {
            engine::Transform& t = w->transform();
            t.localPosition = {t.localPosition.x * grow, t.localPosition.y, t.localPosition.z * grow};
            t.localScale = {t.localScale.x > 1.5f ? t.localScale.x * grow : t.localScale.x, t.localScale.y,
                            t.localScale.z > 1.5f ? t.localScale.z * grow : t.localScale.z};
        }
    for (int i = 0; i < enemies; ++i) {
        const int cell = static_cast<int>(static_cast<long long>(i) * cells / std::max(1, enemies));
        const float x = -half + 6.0f * static_cast<float>(cell % side) + 3;
        const float z = -half + 6.0f * static_cast<float>(cell / side) + 3;
        // Along the rows, so that they patrol beside the bullets' paths rather than into them.
        e->instantiate(soldier, engine::Vec3{x, 0, z}, engine::Quat::euler(0, engine::random().range(0, 2) ? 90.0f : -90.0f, 0));
    }
    auto spawnBullet = [&] {
        const float row = static_cast<float>(engine::random().range(0, side));
        const float x = engine::random().range(-half, half);
        e->instantiate(bullet, engine::Vec3{x, 1.3f, -half + 6.0f * row}, engine::Quat::euler(0, engine::random().range(0, 2) ? 90.0f : -90.0f, 0));
    };
    for (int i = 0; i < bullets; ++i) spawnBullet();
    // The player is kept alive (and the level playing) by topping its health up between timings.
    Player* player = e->find("player")->getComponent<Player>();
    for (int k = 0; k < 5; ++k) e->runFrame();
    auto countBullets = [&] { return static_cast<int>(e->findComponents<Pula>().size()); };
    int live = countBullets();
    std::int64_t frames = 0;
    for (auto _ : state) {
        e->runFrame();
        if (++frames % 60 == 0) {  // top up what walls and soldiers absorbed, outside the timing
            state.PauseTiming();
            live = countBullets();
            for (int i = live; i < bullets; ++i) spawnBullet();
            if (player->XP) player->XP->setValue(1);
            if (NGameMenu::Instance && NGameMenu::Instance->State() != NGameMenuState::Normal)
                throw std::runtime_error("the level left play during the benchmark");
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = static_cast<double>(e->findAllWithTag("Prot").size());
    state.counters["bullets"] = static_cast<double>(countBullets());
}
BENCHMARK(BM_ScaledLevelFrame)
    ->Args({0, 0})
    ->Args({10, 100})
    ->Args({100, 1000})
    ->Args({300, 3000})
    ->Args({1000, 0})
    ->Args({0, 10000})
    ->Args({1000, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
