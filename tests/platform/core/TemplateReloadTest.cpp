// A template's file edited while the game runs: Engine::reloadTemplate brings the prototype and
// every live copy up to date, keeps what play changed, and keeps the old template when the new
// file is broken.

#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;

namespace {

// Rewrites a template's file under a running engine and checks what reloadTemplate does to objects
// that already exist. The fixture reaches the prototype through the Holder's Lamp and keeps
// pointers to it and to two live copies, which the tests use again after the reload. Changed
// values are written into those same objects, added parts give a new prototype beside the old one,
// and a file with an error throws and changes nothing.
struct Lamp : Component {
    float brightness = 1;
    int flashes = 0;
    Object* bulb = nullptr;
    Object* spare = nullptr;
    static void Register(Registry& r) {
        r.add<Lamp>("Lamp", "A test lamp")
            .field("brightness", &Lamp::brightness, "How bright")
            .field("flashes", &Lamp::flashes, "How many flashes")
            .field("bulb", &Lamp::bulb, "Its bulb")
            .field("spare", &Lamp::spare, "A template");
    }
};

// Has no fields: its presence on an object is all that is tested.
struct Tag : Component {
    static void Register(Registry& r) { r.add<Tag>("Tag", "A test marker"); }
};

// The state before each reload. Brightness 2 and flashes 3 differ from the C++ defaults 1 and 0,
// so values that came from the file can be told from untouched ones.
const char* kLamp = R"({"name": "Lamp", "tag": "Light",
  "components": [{"type": "Lamp", "fields": {"brightness": 2, "flashes": 3, "bulb": "Bulb"}}],
  "children": [{"name": "Bulb", "position": [0, 1, 0]}]})";

class TemplateReload : public ::testing::Test {
protected:
    void SetUp() override {
        Lamp::Register(registry());
        Tag::Register(registry());
        std::filesystem::create_directories(folder / "scenes");
        std::filesystem::create_directories(folder / "templates");
        write("scenes.json", R"({"scenes": ["room"]})");
        // The spare field's reference is what makes loading the scene read the Lamp template.
        write("scenes/room.json", R"({"objects": [{"name": "Holder", "components": [{"type": "Lamp", "fields": {"spare": {"template": "Lamp"}}}]}]})");
        write("templates/Lamp.json", kLamp);
        engine = std::make_unique<Engine>(EngineOptions{.contentDir = folder.path().string()});
        engine->loadBuildList();
        engine->loadFirstScene();
        prototype = engine->find("Holder")->getComponent<Lamp>()->spare;
        ASSERT_NE(prototype, nullptr);
        // The copies stand at x 5 and -5, away from the prototype's place, so a reload that
        // overwrote a copy's own position would show.
        first = &engine->instantiate(*prototype, Vec3{5, 0, 0});
        second = &engine->instantiate(*prototype, Vec3{-5, 0, 0});
        engine->runFrame();
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(folder / rel, std::ios::trunc) << text; }
    static Lamp& lamp(Object* o) { return *o->getComponent<Lamp>(); }

    test::TempFolder folder{"template-reload"};
    std::unique_ptr<Engine> engine;
    Object* prototype = nullptr;
    Object* first = nullptr;
    Object* second = nullptr;
};

TEST_F(TemplateReload, ChangedValuesReachThePrototypeAndEveryCopyAndPlayKeepsTheRest) {
    // Flashes is 3 in both the old and the new file, so the reload has no change to bring and 99
    // must survive.
    lamp(first).flashes = 99;  // play changed this one's flashes; the file changes brightness only
    write("templates/Lamp.json", R"({"name": "Lamp", "tag": "Light",
      "components": [{"type": "Lamp", "fields": {"brightness": 7.5, "flashes": 3, "bulb": "Bulb"}}],
      "children": [{"name": "Bulb", "position": [0, 2, 0]}]})");
    // Takes the template's name, not a path: "Lamp" stands for templates/Lamp.json.
    const Engine::TemplateReload r = engine->reloadTemplate("Lamp");
    EXPECT_TRUE(r.used);
    EXPECT_FALSE(r.restructured);
    // Counts the two live copies; the prototype is updated too but not counted.
    EXPECT_EQ(r.copiesUpdated, 2);
    for (Object* o : {first, second, prototype}) EXPECT_FLOAT_EQ(lamp(o).brightness, 7.5f) << o->name();
    EXPECT_EQ(lamp(first).flashes, 99) << "a value the file did not change stays as play left it";
    EXPECT_EQ(lamp(second).flashes, 3);
    // A part moved in the file moves in every copy; each copy keeps its own place and its own bulb.
    EXPECT_FLOAT_EQ(first->findChild("Bulb")->transform().localPosition.y, 2);
    EXPECT_FLOAT_EQ(first->transform().position().x, 5);
    // The file gives the bulb by name, so the reference must still lead to this copy's child, not
    // the prototype's.
    EXPECT_EQ(lamp(first).bulb, first->findChild("Bulb"));
    EXPECT_EQ(&engine->templateObject("Lamp"), prototype) << "the prototype others point at stays the one";
    // Later copies are made from the new values.
    EXPECT_FLOAT_EQ(lamp(&engine->instantiate(*prototype)).brightness, 7.5f);
}

TEST_F(TemplateReload, ABrokenFileKeepsTheOldTemplateAndSaysWhere) {
    // The \n puts the components on the second line of the file, which is the line the message
    // below must name.
    write("templates/Lamp.json", "{\"name\": \"Lamp\",\n \"components\": [{\"type\": \"Lamp\", \"fields\": {\"brightnes\": 3}}]}");
    try {
        engine->reloadTemplate("Lamp");
        FAIL() << "accepted";
    } catch (const SceneError& e) {
        // The message leads from file and line through object and component to the field, and
        // offers the nearest known name. Only this part is searched for, so text around it may
        // vary.
        EXPECT_NE(std::string(e.what()).find("Lamp.json: line 2: object \"Lamp\": component \"Lamp\": field \"brightnes\": unknown field "
                                             "(did you mean \"brightness\"?)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(&engine->templateObject("Lamp"), prototype);
    // Still the 2 of the old file, in the live copy and, below, in a copy made after the failed
    // reload.
    EXPECT_FLOAT_EQ(lamp(first).brightness, 2);
    EXPECT_FLOAT_EQ(lamp(&engine->instantiate(*prototype)).brightness, 2);
}

TEST_F(TemplateReload, NewPartsReplaceThePrototypeForLaterCopiesAndAskForARestart) {
    // Adds a Tag component and a Shade child, so this is a change of shape and not only of values.
    write("templates/Lamp.json", R"({"name": "Lamp", "components": [{"type": "Lamp"}, {"type": "Tag"}],
      "children": [{"name": "Bulb"}, {"name": "Shade"}]})");
    const Engine::TemplateReload r = engine->reloadTemplate("Lamp");
    EXPECT_TRUE(r.restructured);
    Object& fresh = engine->templateObject("Lamp");
    // The name now leads to a new object, while pointers taken earlier, such as the Holder's
    // spare, still reach the old one.
    EXPECT_NE(&fresh, prototype);
    EXPECT_NE(fresh.findChild("Shade"), nullptr);
    EXPECT_EQ(prototype->findChild("Shade"), nullptr) << "the old prototype is left whole for those that point at it";
    EXPECT_NE(engine->instantiate(fresh).getComponent<Tag>(), nullptr);
}

TEST_F(TemplateReload, ATemplateNothingReadIsLeftForItsFirstUse) {
    // No scene or field refers to this template, so the reload reports it as not used and doesn't
    // throw.
    write("templates/Unused.json", R"({"name": "Unused"})");
    EXPECT_FALSE(engine->reloadTemplate("Unused").used);
}

}  // namespace
