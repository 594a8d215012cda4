/*
 * Turns objects, walks them along points and changes scenes, all driven by values that scene files
 * set under the names registered at the end. Turning happens directly in onFrame, while the walk
 * and the countdown are routines started in onStart that suspend between steps. Movement is scaled
 * by the frame's deltaTime, so speeds hold at any frame rate.
 */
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
    // onStart has already placed the object on the first point, so the walk heads for the second;
    // a single point is its own target.
    std::size_t target = points.size() > 1 ? 1 : 0;
    for (;;) {
        const engine::Vec3 goal = points[target];
        for (;;) {
            const engine::Vec3 here = transform().position();
            const engine::Vec3 d{goal.x - here.x, goal.y - here.y, goal.z - here.z};
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float step = speed * engine::time().deltaTime;
            // Leaving here when the rest fits in one step prevents overshoot and keeps a zero
            // distance out of the division below. At speed 2 and a 0.1 s frame the step is 0.2, so
            // a remaining 0.15 is closed by setting the goal itself.
            if (distance <= step || speed <= 0) break;
            const float k = step / distance;
            transform().setPosition({here.x + d.x * k, here.y + d.y * k, here.z + d.z * k});
            co_await engine::nextFrame();
        }
        transform().setPosition(goal);
        ++arrivals_;
        if (logArrivals) engine::log::info("Patrol: " + object().name() + " reached point " + std::to_string(target));
        // Both branches suspend; without that, a single point with no pause would loop forever
        // inside one frame.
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
    // With no name given, the following index is tried; if it cannot be loaded, the routine ends
    // and the scene stays.
    const int next = e.activeSceneIndex() + 1;
    if (e.canLoadScene(next)) {
        engine::log::info("SceneTimer: loading scene " + std::to_string(next));
        e.loadScene(next);
    }
}

void registerDemoComponents(engine::Registry& r) {
    r.add<Spinner>("Spinner", "Turns its object at a constant rate").field("degreesPerSecond", &Spinner::degreesPerSecond, "Turn per second about the X, Y and Z axes, degrees");
    r.add<Patrol>("Patrol", "Walks its object through points in a loop")
        .field("points", &Patrol::points, "World positions walked through in order, then from the first again")
        .field("speed", &Patrol::speed, "Walking speed, units a second of game time")
        .field("pause", &Patrol::pause, "Seconds waited at each point")
        .field("logArrivals", &Patrol::logArrivals, "Log a line at each arrival");
    r.add<SceneTimer>("SceneTimer", "Loads another scene after some seconds").field("seconds", &SceneTimer::seconds, "Game time after the scene's start when the next scene loads").field("nextScene", &SceneTimer::nextScene, "Scene of the build list to load; empty: the next one");
}

}  // namespace Gameplay
