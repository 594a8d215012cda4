#include "gameplay/DemoComponents.h"

#include "platform/log/Log.h"

#include <cmath>

namespace Gameplay {

void Spinner::onFrame() {
    const float dt = engine::time().deltaTime;
    transform().rotate({degreesPerSecond.x * dt, degreesPerSecond.y * dt, degreesPerSecond.z * dt});
}

void Patrol::onStart() {
    if (points.empty()) return;
    transform().setPosition(points.front());
    startRoutine(walk());
}

engine::Routine Patrol::walk() {
    std::size_t target = points.size() > 1 ? 1 : 0;
    for (;;) {
        const engine::Vec3 goal = points[target];
        for (;;) {
            const engine::Vec3 here = transform().position();
            const engine::Vec3 d{goal.x - here.x, goal.y - here.y, goal.z - here.z};
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float step = speed * engine::time().deltaTime;
            if (distance <= step || speed <= 0) break;
            const float k = step / distance;
            transform().setPosition({here.x + d.x * k, here.y + d.y * k, here.z + d.z * k});
            co_await engine::nextFrame();
        }
        transform().setPosition(goal);
        ++arrivals_;
        if (logArrivals) engine::log::info("Patrol: " + object().name() + " reached point " + std::to_string(target));
        if (pause > 0) co_await engine::waitSeconds(pause);
        else co_await engine::nextFrame();
        target = (target + 1) % points.size();
    }
}

void SceneTimer::onStart() { startRoutine(countDown()); }

engine::Routine SceneTimer::countDown() {
    co_await engine::waitSeconds(seconds);
    engine::Engine& e = engine();
    if (!nextScene.empty()) {
        engine::log::info("SceneTimer: loading " + nextScene);
        e.loadScene(nextScene);
        co_return;
    }
    const int next = e.activeSceneIndex() + 1;
    if (e.canLoadScene(next)) {
        engine::log::info("SceneTimer: loading scene " + std::to_string(next));
        e.loadScene(next);
    }
}

void registerDemoComponents(engine::Registry& r) {
    r.add<Spinner>("Spinner").field("degreesPerSecond", &Spinner::degreesPerSecond);
    r.add<Patrol>("Patrol")
        .field("points", &Patrol::points)
        .field("speed", &Patrol::speed)
        .field("pause", &Patrol::pause)
        .field("logArrivals", &Patrol::logArrivals);
    r.add<SceneTimer>("SceneTimer").field("seconds", &SceneTimer::seconds).field("nextScene", &SceneTimer::nextScene);
}

}  // namespace Gameplay
