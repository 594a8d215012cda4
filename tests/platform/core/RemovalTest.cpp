// Removal at the end of the frame among many live objects: what stays keeps its order in every
// phase and in every lookup, however many removals came before, and pending work of what went
// (its start step, its delayed removal) goes with it.
#include "platform/core/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<int>& stepped() {
    static std::vector<int> s;
    return s;
}

// Notes its number in every frame and physics step and overlay.
struct Numbered : Component {
    int number = 0;
    void onFrame() override { stepped().push_back(number); }
    void onPhysicsStep() override { stepped().push_back(-number); }
    void onOverlay() override { stepped().push_back(1000000 + number); }
};

struct Quiet : Component {};

class Removal : public ::testing::Test {
protected:
    Object& make(int number) {
        Object& o = engine.createObject("o" + std::to_string(number));
        o.addComponent<Quiet>();
        o.addComponent<Numbered>()->number = number;
        live.push_back(number);
        return o;
    }
    void remove(int number) {
        engine.destroy(*engine.find("o" + std::to_string(number)));
        live.erase(std::find(live.begin(), live.end(), number));
    }
    // The frame in which removals take effect (what goes still runs in it), then one in which every
    // phase must see exactly the live numbers, in creation order.
    void frameSeesTheLiveInOrder() {
        engine.runFrame();
        stepped().clear();
        engine.runFrame();
        std::vector<int> frames, physics, overlays;
        for (int n : stepped()) (n >= 1000000 ? overlays : n < 0 ? physics : frames).push_back(n);
        std::vector<int> expectedPhysics, expectedOverlays;
        for (int n : live) expectedOverlays.push_back(1000000 + n);
        // 1/60 s per frame: one physics step in most frames, none in some.
        if (!physics.empty()) {
            for (int n : live) expectedPhysics.push_back(-n);
            EXPECT_EQ(physics, expectedPhysics);
        }
        EXPECT_EQ(frames, live);
        EXPECT_EQ(overlays, expectedOverlays);

        std::vector<int> found;
        for (Numbered* c : engine.findComponents<Numbered>()) found.push_back(c->number);
        EXPECT_EQ(found, live);
        std::vector<std::string> names, expectedNames;
        for (Object* o : engine.allObjects()) names.push_back(o->name());
        for (int n : live) expectedNames.push_back("o" + std::to_string(n));
        EXPECT_EQ(names, expectedNames);
    }

    Engine engine;
    std::vector<int> live;
};

TEST_F(Removal, WhatStaysKeepsItsOrderThroughManyRemovalsAndNewcomers) {
    int next = 1;
    for (; next <= 300; ++next) make(next);
    engine.runFrame();
    // Waves of removals (enough to close up the lists several times) with newcomers in between.
    for (int wave = 0; wave < 6; ++wave) {
        std::vector<int> victims;
        for (std::size_t i = 0; i < live.size(); i += 2) victims.push_back(live[i]);
        for (int v : victims) remove(v);
        for (int i = 0; i < 40; ++i) make(next++);
        frameSeesTheLiveInOrder();
        // One at a time as well, as bullets go.
        for (int i = 0; i < 5 && !live.empty(); ++i) {
            remove(live[live.size() / 2]);
            frameSeesTheLiveInOrder();
        }
    }
    EXPECT_EQ(engine.find("o1"), nullptr);
    EXPECT_NE(engine.find("o" + std::to_string(live.back())), nullptr);
}

TEST_F(Removal, AComponentRemovedBeforeItsStartStepNeverStarts) {
    struct Starter : Component {
        bool* started = nullptr;
        void onStart() override { *started = true; }
    };
    bool started = false;
    Object& inactive = engine.createObject("inactive");
    inactive.setActive(false);
    inactive.addComponent<Starter>()->started = &started;  // waits for its object
    Object& now = engine.createObject("now");
    bool startedNow = false;
    now.addComponent<Starter>()->started = &startedNow;
    engine.destroy(inactive);
    engine.destroy(*now.getComponent<Starter>());
    engine.runFrame();
    engine.runFrame();
    EXPECT_FALSE(started);
    EXPECT_FALSE(startedNow);
}

TEST_F(Removal, ADelayedRemovalOfSomethingAlreadyGoneIsDroppedAndTheOthersStillHappenOnTime) {
    for (int i = 1; i <= 4; ++i) make(i);
    Object& early = *engine.find("o1");
    engine.destroy(early, 0.5f);
    engine.destroy(*engine.find("o2")->getComponent<Numbered>(), 0.5f);
    engine.destroy(*engine.find("o3"), 0.5f);
    engine.destroy(early);  // gone now, before its delay runs out
    engine.destroy(*engine.find("o2"));
    live = {3, 4};
    frameSeesTheLiveInOrder();
    while (engine.time().time + 1e-9 < 0.5) engine.runFrame();
    EXPECT_EQ(engine.find("o3"), nullptr);
    live = {4};
    frameSeesTheLiveInOrder();
}

}  // namespace
