#pragma once
// Small components that a level designer can drop into any scene file to make it move and
// advance, with no C++ of their own:
//
//   {"name": "Sentry", "components": [
//     {"type": "Spinner", "fields": {"degreesPerSecond": [0, 90, 0]}},
//     {"type": "Patrol", "fields": {"points": [[0, 0, 0], [4, 0, 0]], "speed": 2, "pause": 0.5}}]},
//   {"name": "Director", "components": [
//     {"type": "SceneTimer", "fields": {"seconds": 3, "nextScene": "menu"}}]}
//
// Spinner turns its object every frame; Patrol walks it from point to point (a routine waiting
// at each point); SceneTimer loads another scene once its time is up.

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <string>
#include <vector>

namespace Gameplay {

class Spinner : public engine::Component {
public:
    engine::Vec3 degreesPerSecond{0, 45, 0};

    void onFrame() override;
};

class Patrol : public engine::Component {
public:
    std::vector<engine::Vec3> points;  // world positions, visited in order, then from the first again
    float speed = 1;                   // units per second of game time
    float pause = 0;                   // seconds waited at each point
    bool logArrivals = true;

    void onStart() override;
    int arrivals() const { return arrivals_; }

private:
    engine::Routine walk();
    int arrivals_ = 0;
};

class SceneTimer : public engine::Component {
public:
    float seconds = 5;         // game time after the scene's start
    std::string nextScene;     // a scene name of the build list; empty: the next index

    void onStart() override;

private:
    engine::Routine countDown();
};

void registerDemoComponents(engine::Registry& registry);

}  // namespace Gameplay
