// The shipped level files load and play by their on-screen buttons, and a broken copy of one is an
// error at load naming the file, the object and the field.
#include "GameplayWorld.h"
#include "localization/Localizator.h"
#include "platform/input/WidgetPress.h"
#include "platform/json/Json.h"
#include "platform/ui/Widgets.h"
#include "platform/window/DesktopKeyMap.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::json::Value;

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Value* findObject(Value& objects, const std::string& name) {
    for (Value& o : objects.items()) {
        if (o.find("name")->asString() == name) return &o;
        if (Value* children = o.find("children"))
            if (Value* found = findObject(*children, name)) return found;
    }
    return nullptr;
}

// The fields a placed template's copy sets on its root's component of that type.
Value* placedFields(Value& placement, const std::string& type) {
    if (!placement.find("fields")) placement.set("fields", Value::object());
    Value& all = *placement.find("fields");
    if (!all.find(type)) all.set(type, Value::object());
    return all.find(type);
}

Value* findComponent(Value& object, const std::string& type) {
    for (Value& c : object.find("components")->items())
        if (c.find("type")->asString() == type) return &c;
    return nullptr;
}

class LevelFileTest : public GameplayWorld {
protected:
    // A content folder with the shipped templates and controllers and one level, "level", made
    // from level1.json by `edit`; returns what loading it throws ("" when it loads).
    std::string load(const std::function<void(Value& objects)>& edit, const std::string& extraController = "",
                     const std::function<void(Value& soldier)>& editSoldier = {}) {
        engine::test::TempFolder dir;
        const fs::path content(GAME_CONTENT_DIR);
        fs::create_directories(dir / "scenes");
        fs::copy(content / "templates", dir / "templates");
        fs::create_directories(dir / "Resources/Animators");
        fs::copy(content / "Resources/Animators", dir / "Resources/Animators");
        if (!extraController.empty()) std::ofstream(dir / "Resources/Animators/Broken.json") << extraController;
        if (editSoldier) {
            Value soldier = engine::json::parse(readFile(content / "templates/Soldier.json"));
            editSoldier(soldier);
            std::ofstream(dir / "templates/Soldier.json", std::ios::trunc) << engine::json::write(soldier, 1);
        }
        Value level = engine::json::parse(readFile(content / "scenes/level1.json"));
        edit(*level.find("objects"));
        std::ofstream(dir / "scenes/level.json") << engine::json::write(level, 1);
        std::ofstream(dir / "scenes.json") << R"({"scenes": ["level"]})";
        engine::setResources(std::make_shared<engine::Resources>(dir.path().string()));
        try {
            engine::Engine e({.contentDir = dir.path().string()});
            e.loadBuildList();
            e.loadFirstScene();
        } catch (const std::exception& ex) {
            return ex.what();
        }
        return "";
    }
};

TEST_F(LevelFileTest, ShippedLevelsLoadWithNineEnemiesOrMoreAndEverythingTheyNeed) {
    for (const char* name : {"level1", "level2", "level3"}) {
        SCOPED_TRACE(name);
        engine::Engine e({.contentDir = GAME_CONTENT_DIR});
        e.setPhysics(physics::makeCollisionWorld());
        e.loadBuildList();
        e.setBuildList({*std::find_if(e.buildList().begin(), e.buildList().end(), [&](auto& s) { return s.name == name; })});
        ASSERT_NO_THROW(e.loadFirstScene());
        e.runFrame();
        e.runFrame();
        EXPECT_GE(e.findAllWithTag("Prot").size(), 9u);
        EXPECT_FALSE(e.findAllWithTag("Povorot").empty());
        EXPECT_FALSE(e.findAllWithTag("Loca").empty());
        engine::Object* player = e.find("player");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->tag(), "Player");
        EXPECT_NE(player->getComponent<Player>(), nullptr);
        EXPECT_EQ(e.find("Finish"), nullptr) << "hidden";
        for (engine::Object* enemy : e.findAllWithTag("Prot")) {
            EXPECT_EQ(enemy->getComponent<Prot>()->Anim->stateName(), "Walk") << enemy->name();
            EXPECT_GT(enemy->getComponent<Prot>()->dist, 7) << enemy->name() << " starts out of range";
        }
    }
}

// Each level's counter reads against its own goal, so killing every soldier never shows more kills
// than the goal ("10/9"), and the finish opens once the goal is met.
// The level's goal opens its finish and the counter never reads past it, however many of the
// level's soldiers go down (levels 2 and 3 hold more than nine).
TEST_F(LevelFileTest, TheGoalOpensTheFinishAndTheCounterNeverPassesIt) {
    for (const char* name : {"level1", "level2", "level3"}) {
        SCOPED_TRACE(name);
        engine::Engine e({.contentDir = GAME_CONTENT_DIR});
        e.setPhysics(physics::makeCollisionWorld());
        e.loadBuildList();
        e.setBuildList({*std::find_if(e.buildList().begin(), e.buildList().end(), [&](auto& s) { return s.name == name; })});
        ASSERT_NO_THROW(e.loadFirstScene());
        e.runFrame();
        Player* player = e.find("player")->getComponent<Player>();
        const int soldiers = static_cast<int>(e.findAllWithTag("Prot").size());
        ASSERT_GE(soldiers, player->goal);
        const std::string full = std::to_string(player->goal) + "/" + std::to_string(player->goal);
        player->prot = static_cast<float>(player->goal) - 1;
        e.runFrame();
        EXPECT_FALSE(player->Finish->activeSelf()) << "one kill short of the goal";
        player->prot = static_cast<float>(player->goal);
        e.runFrame();
        EXPECT_EQ(player->protsText(), full);
        EXPECT_TRUE(player->Finish->activeSelf());
        player->prot = static_cast<float>(soldiers);
        e.runFrame();
        EXPECT_EQ(player->protsText(), full) << "every soldier down";
    }
}

TEST(ShooterDesktopKeys, TheShippedTableBindsTheMovementAndFireKeys) {
    using engine::KeyCode;
    const auto map = engine::DesktopKeyMap::load(std::string(GAME_CONTENT_DIR) + "/desktop_keys.json");
    for (KeyCode key : {KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow, KeyCode::Space})
        EXPECT_NE(map.widgetFor(key), nullptr) << engine::keyName(key);
    EXPECT_EQ(*map.widgetFor(KeyCode::W), *map.widgetFor(KeyCode::UpArrow));
    EXPECT_EQ(*map.widgetFor(KeyCode::S), *map.widgetFor(KeyCode::DownArrow));
}

// On a desktop a key reaches the level only as a key; the desktop key table turns W and Space into
// fingers on the menu's Forward and Fire buttons, as the window does, and only those walk and fire.
TEST_F(LevelFileTest, ShippedLevelsWalkAndFireByTheirButtonsNotByKeysAlone) {
    const auto keys = engine::DesktopKeyMap::load(std::string(GAME_CONTENT_DIR) + "/desktop_keys.json");
    engine::pressWidgetsWithTouches(engine::locateWidget);
    world.loadBuildList();
    world.setBuildList({*std::find_if(world.buildList().begin(), world.buildList().end(), [](auto& s) { return s.name == "level1"; })});
    world.loadFirstScene();
    frames(2);
    Player& p = *world.find("player")->getComponent<Player>();
    const engine::Vec3 start = p.transform().position();
    auto pressKey = [&](engine::KeyCode key, bool down) {
        feed = [&keys, key, down](engine::Input& in) {
            if (down) in.pressKey(key);
            else in.releaseKey(key);
            if (const std::string* widget = keys.widgetFor(key)) engine::pressWidget(*widget, down);
        };
        frames(1);
        feed = nullptr;
    };
    // Keys alone: held for half a second, nothing walks or fires.
    feed = [](engine::Input& in) {
        in.pressKey(engine::KeyCode::W);
        in.pressKey(engine::KeyCode::Space);
    };
    frames(30);
    feed = [](engine::Input& in) {
        in.releaseKey(engine::KeyCode::W);
        in.releaseKey(engine::KeyCode::Space);
    };
    frames(1);
    feed = nullptr;
    EXPECT_LT(engine::distance(p.transform().position(), start), 1e-4f) << "W alone walks nobody";
    EXPECT_EQ(count("GUN"), 0) << "Space alone fires nothing";

    // Through the table: a second of W walks the level's pace forward, Space fires once.
    pressKey(engine::KeyCode::W, true);
    EXPECT_TRUE(p.forw);
    frames(59);
    pressKey(engine::KeyCode::W, false);
    EXPECT_FALSE(p.forw);
    EXPECT_NEAR(engine::distance(p.transform().position(), start), p.pace, 0.05f * p.pace);
    pressKey(engine::KeyCode::Space, true);
    pressKey(engine::KeyCode::Space, false);
    frames(60);
    EXPECT_EQ(count("GUN"), 1);
    engine::setWidgetPressHandler({});
}

// A forced pause (an advert) opens the pause panel during a frame; that frame is drawn with the
// panel's texts, not their keys (the labels' first frame step only comes in the next frame).
TEST_F(LevelFileTest, ThePausePanelIsDrawnWithLocalizedTextsInTheFrameItOpens) {
    struct Recording : engine::NullCanvas {
        std::vector<std::string> texts;
        void text(const engine::Rect&, std::string_view utf8, const engine::TextStyle&, int) override {
            texts.emplace_back(utf8);
        }
    };
    Localizator::Init();  // as the main menu's first visit does
    world.loadBuildList();
    world.setBuildList({*std::find_if(world.buildList().begin(), world.buildList().end(), [](auto& s) { return s.name == "level1"; })});
    world.loadFirstScene();
    frames(2);
    ASSERT_EQ(world.find("ResumeLabel"), nullptr) << "hidden while playing";
    NGameMenu::Instance->setState(NGameMenuState::Pause);
    Recording canvas;
    for (engine::UIRoot* root : world.findComponents<engine::UIRoot>()) {
        root->layout();
        root->draw(canvas);
    }
    EXPECT_THAT(canvas.texts, ::testing::IsSupersetOf({"Resume", "Restart", "Menu"}));
    EXPECT_THAT(canvas.texts, ::testing::Each(::testing::Not(::testing::StartsWith("["))));
    frames(1);
    EXPECT_EQ(world.find("ResumeLabel")->getComponent<engine::UILabel>()->text, "Resume");
    Localizator::isInited = false;
}

// Left alone for two minutes, every soldier keeps to its patrol route inside the arena (a
// soldier walks through walls, so only the turn markers keep it in).
TEST_F(LevelFileTest, SoldiersPatrolBetweenTheirMarkersAndStayInTheArena) {
    for (const char* name : {"level1", "level2", "level3"}) {
        SCOPED_TRACE(name);
        engine::Engine e({.contentDir = GAME_CONTENT_DIR});
        e.setPhysics(physics::makeCollisionWorld());
        e.loadBuildList();
        e.setBuildList({*std::find_if(e.buildList().begin(), e.buildList().end(), [&](auto& s) { return s.name == name; })});
        e.loadFirstScene();
        e.find("player")->transform().localPosition = {0, 500, 0};  // out of every soldier's reach
        const engine::Vec3 floor = e.find("Floor")->transform().localScale;
        std::map<engine::Object*, int> turns;
        for (int k = 0; k < 60 * 120; ++k) {
            e.runFrame();
            for (engine::Object* o : e.findAllWithTag("Prot"))
                if (o->getComponent<Prot>()->trPov2) turns[o] |= 1;
        }
        for (engine::Object* o : e.findAllWithTag("Prot")) {
            const engine::Vec3 p = o->transform().position();
            EXPECT_LT(std::fabs(p.x), floor.x / 2 - 1) << o->name();
            EXPECT_LT(std::fabs(p.z), floor.z / 2 - 1) << o->name();
            EXPECT_TRUE(turns.count(o)) << o->name() << " never reached a marker";
        }
    }
}

TEST_F(LevelFileTest, IntactCopyLoads) { EXPECT_EQ(load([](Value&) {}), ""); }

TEST_F(LevelFileTest, PlayerWithoutColliderNamesTheObjectAndField) {
    const std::string error = load([](Value& objects) {
        Value* player = findObject(objects, "player");
        auto& comps = player->find("components")->items();
        comps.erase(std::remove_if(comps.begin(), comps.end(), [](const Value& c) { return c.find("type")->asString() == "Collider"; }),
                    comps.end());
    });
    EXPECT_THAT(error, ::testing::AllOf(::testing::HasSubstr("level.json"), ::testing::HasSubstr("object \"player\""),
                                        ::testing::HasSubstr("component \"Player\": field \"Collider\"")));
}

TEST_F(LevelFileTest, EnemyWithoutMuzzleNamesTheObjectAndField) {
    const std::string error = load([](Value& objects) {
        placedFields(*findObject(objects, "Prot4"), "Prot")->set("Vilet", nullptr);
    });
    EXPECT_THAT(error, ::testing::AllOf(::testing::HasSubstr("level.json"), ::testing::HasSubstr("object \"Prot4\""),
                                        ::testing::HasSubstr("field \"Vilet\""), ::testing::HasSubstr("no muzzle")));
}

TEST_F(LevelFileTest, MuzzleNamingAMissingObjectNamesTheField) {
    const std::string error = load([](Value& objects) {
        placedFields(*findObject(objects, "Prot2"), "Prot")->set("Vilet", "NoSuchMuzzle");
    });
    EXPECT_THAT(error, ::testing::AllOf(::testing::HasSubstr("object \"Prot2\""), ::testing::HasSubstr("field \"Vilet\""),
                                        ::testing::HasSubstr("NoSuchMuzzle")));
}

TEST_F(LevelFileTest, ControllerNamingAMissingStateNamesTheControllerAndTheEnemy) {
    const std::string error = load(
        [](Value& objects) {
            placedFields(*findObject(objects, "Prot7"), "Animator")->set("controller", "Animators/Broken");
        },
        R"({"clips": {"Walk": {"length": 1, "loop": true}}, "states": [{"name": "Walk", "clip": "Walk"}],
            "transitions": [{"from": "Walk", "to": "Shoot", "atEnd": true}]})");
    EXPECT_THAT(error, ::testing::AllOf(::testing::HasSubstr("level.json"), ::testing::HasSubstr("object \"Prot7\""),
                                        ::testing::HasSubstr("field \"controller\""), ::testing::HasSubstr("Broken.json"),
                                        ::testing::HasSubstr("no state named \"Shoot\"")));
}

TEST_F(LevelFileTest, ControllerNamingAMissingClipNamesIt) {
    const std::string error = load(
        [](Value& objects) {
            placedFields(*findObject(objects, "Prot1"), "Animator")->set("controller", "Animators/Broken");
        },
        R"({"clips": {"Walk": {"length": 1}}, "states": [{"name": "Walk", "clip": "Run"}]})");
    EXPECT_THAT(error, ::testing::AllOf(::testing::HasSubstr("object \"Prot1\""), ::testing::HasSubstr("no clip named \"Run\"")));
}

TEST_F(LevelFileTest, ControllerPosingAPartTheModelLacksNamesThePart) {
    // The soldiers are copies of the Soldier template: its model loses a leg, and every copy with it.
    const std::string error = load([](Value&) {}, "", [](Value& soldier) {
        Value* body = soldier.find("children");
        body->items()[0].find("children")->items().erase(body->items()[0].find("children")->items().begin());  // LegL
    });
    EXPECT_THAT(error, ::testing::AllOf(::testing::HasSubstr("object \"Prot1\""), ::testing::HasSubstr("field \"controller\""),
                                        ::testing::HasSubstr("\"Body/LegL\"")));
}

}  // namespace
