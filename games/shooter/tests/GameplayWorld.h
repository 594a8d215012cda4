#pragma once
// A small level built by code from the shipped templates and animator controllers, on the real
// collision world: a floor, the player with its weapon, enemies, walls, and the clock of a
// headless run (1/60 s per frame).

#include "app/Game.h"
#include "gameplay/Enemies.h"
#include "gameplay/LevelLink.h"
#include "gameplay/Player.h"
#include "gameplay/Registration.h"
#include "menus/NGameMenu.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/random/Random.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class GameplayWorld : public ::testing::Test {
protected:
    GameplayWorld() {
        game::registerAllComponents(game::linkedGame());
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        engine::setInput(nullptr);
        engine::random().seed(7);
        world.setPhysics(physics::makeCollisionWorld());
        Gameplay::setSoundObserver([this](const std::string& name) { sounds.push_back(name); });
        Gameplay::setLevelStateOverride(std::nullopt);
        world.addFrameStartHook([this] {
            engine::input().beginFrame();
            if (feed) feed(engine::input());
        });
    }
    ~GameplayWorld() override {
        Gameplay::setSoundObserver(nullptr);
        Gameplay::setLevelStateOverride(std::nullopt);
        engine::setResources(nullptr);
        engine::setInput(nullptr);
    }

    engine::Object& box(const std::string& name, engine::Vec3 at, engine::Vec3 size, const std::string& tag = "Untagged",
                        bool trigger = false) {
        engine::Object& o = world.createObject(name);
        o.setTag(tag);
        o.transform().localPosition = at;
        o.transform().localScale = size;
        auto* c = o.addComponent<physics::Collider>();
        c->isTrigger = trigger;
        return o;
    }

    // The player at `at` facing +z, with the shipped weapon, bullets and a hidden finish.
    Player& makePlayer(engine::Vec3 at = {0, 0, 0}) {
        engine::Object& p = world.createObject("player");
        p.setTag("Player");
        p.transform().localPosition = at;
        auto* c = p.addComponent<physics::Collider>();
        c->shape = physics::Shape::Capsule;
        c->radius = 0.35f;
        c->height = 1.7f;
        c->center = {0, 0.95f, 0};
        c->body = physics::Body::Blocked;
        engine::Object& weapon = world.createObject("Weapon");
        weapon.setParent(&p, false);
        weapon.transform().localPosition = {0.22f, 1.28f, 0.35f};
        world.createObject("Model").setParent(&weapon, false);
        engine::Object& muzzle = world.createObject("Muzzle");
        muzzle.setParent(&weapon, false);
        muzzle.transform().localPosition = {0, 0.02f, 0.5f};
        auto* anim = weapon.addComponent<animation::Animator>();
        anim->setController(animation::AnimatorController::load("Animators/Gun"));
        anim->eventTarget = &p;
        finish = &box("Finish", {0, 0.6f, 20}, {1.2f, 1.2f, 1.2f}, "Finish");
        auto* player = p.addComponent<Player>();
        player->Anim = anim;
        player->Vilet = &muzzle;
        player->PulaPr = &world.templateObject("PlayerBullet");
        player->Eff = &world.templateObject("MuzzleFlash");
        player->Finish = finish;
        return *player;
    }

    // A shipped soldier at `at`, turned by `yaw` degrees.
    Prot& makeEnemy(engine::Vec3 at, float yaw = 0) {
        engine::Object& e = world.instantiate(world.templateObject("Soldier"), at, engine::Quat::euler(0, yaw, 0));
        return *e.getComponent<Prot>();
    }

    // The shipped in-game menu (its controller, buttons, health bar and counter), as levels place it.
    NGameMenu& placeMenu() {
        world.instantiate(world.templateObject("GameMenu"));
        return *NGameMenu::Instance;
    }

    engine::Object& fire(const std::string& templateName, engine::Vec3 at, float yaw) {
        return world.instantiate(world.templateObject(templateName), at, engine::Quat::euler(0, yaw, 0));
    }

    void frames(int n) {
        for (int k = 0; k < n; ++k) world.runFrame();
    }
    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : sounds) n += s == sound;
        return n;
    }
    int liveBullets() const {
        int n = 0;
        for (engine::Object* o : world.allObjects()) n += o->getComponent<Pula>() && !o->isDestroyed();
        return n;
    }

    engine::Engine world{{.contentDir = GAME_CONTENT_DIR}};
    // Input of each frame, fed after the frame's input has begun (as a player's touches arrive).
    std::function<void(engine::Input&)> feed;
    engine::Object* finish = nullptr;
    std::vector<std::string> sounds;
};
