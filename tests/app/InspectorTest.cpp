// The inspector of the debug overlay, driven through its operations and the headless GUI's pointer:
// what it shows, edits seen in the next frame, and saving them into a copy of the scene file.

#include "app/DesignerFixture.h"
#include "app/Inspector.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderComponents.h"

#include <gmock/gmock.h>

namespace {

using designertest::DesignerFixture;
using engine::gui::DrawnWidget;
using ::testing::HasSubstr;

// Drives game::Inspector over the scene that DesignerFixture loads from its temporary content
// folder. Edits go through setField, which answers with an empty string or the reason for
// refusing; accepted ones change the live object and wait as unsaved until save writes them to the
// scene or template file. Checks on what is shown read the last drawn frame, so a test has to run
// a frame between a change and the look at its widgets.
class InspectorTest : public DesignerFixture {
protected:
    // The base SetUp comes first because it creates the engine and loads the scene. The holder is
    // kept across loads so that the inspector pointer outlives the loadScene call in the saving
    // test, and the extra frame draws the inspector's windows before a test looks for them.
    void SetUp() override {
        DesignerFixture::SetUp();
        engine::Object& holder = engine->createObject("Inspector");
        engine->keepAcrossLoads(holder);
        inspector = holder.addComponent<game::Inspector>();
        inspector->open = true;
        engine->runFrame();
    }
    // Looked up by name on each call, because a reload builds the scene's objects anew and a
    // stored pointer would go stale.
    engine::Object* crate() const { return engine->find("Crate"); }
    // The result belongs to the last drawn frame, so read it before running another; null means
    // that no widget of that kind has the text.
    const DrawnWidget* shown(const std::string& text, DrawnWidget::Kind kind) const { return drawn().find(text, kind); }
    game::Inspector* inspector = nullptr;
};

TEST_F(InspectorTest, ShowsTheObjectTreeAndTheSelectedObjectsFields) {
    EXPECT_NE(shown("Objects", DrawnWidget::Kind::Window), nullptr);
    EXPECT_NE(shown("  Crate", DrawnWidget::Kind::Button), nullptr);
    EXPECT_NE(shown("+ Lamps", DrawnWidget::Kind::Button), nullptr) << "an object with children can be opened";
    EXPECT_EQ(shown("Inspector", DrawnWidget::Kind::Button), nullptr) << "the inspector leaves itself out";

    // A click on a row, as a finger or the mouse gives it, selects the object.
    const DrawnWidget* row = shown("  Crate", DrawnWidget::Kind::Button);
    // The point lies 5 units inside the row's corner, taken from the drawn rectangle, so the test
    // does not depend on the layout.
    pointer->click({row->rect.x + 5, row->rect.y + 5});
    // These frames let the gui take the click and then draw the windows for the new selection,
    // which the checks below read.
    engine->runFrame();
    engine->runFrame();
    engine->runFrame();
    ASSERT_EQ(inspector->selected(), crate());
    EXPECT_NE(shown("Inspector: Crate", DrawnWidget::Kind::Window), nullptr);
    EXPECT_THAT(drawn().texts(), HasSubstr("arena.json, line 2"));
    for (const char* label : {"MeshRenderer", "Collider", "position", "color", "size"}) EXPECT_NE(shown(label, DrawnWidget::Kind::Label), nullptr) << label;
    // Values are shown as JSON, so strings keep their quotes. The file gives the colour three
    // numbers, [0.5, 0.4, 0.3]; the field shows four, with an alpha of 1.
    for (const char* value : {"[1, 0, 5]", "\"box\"", "[0.5, 0.4, 0.3, 1]", "\"static\""})
        EXPECT_NE(shown(value, DrawnWidget::Kind::TextField), nullptr) << value;
    EXPECT_NE(shown("false", DrawnWidget::Kind::Button), nullptr) << "bools are switches (isTrigger)";
}

TEST_F(InspectorTest, SearchListsTheObjectsWhoseNameHoldsTheText) {
    // Capitals on purpose: "LAMP" has to find "Lamps" and "Lamp(Clone)", so the search ignores
    // case.
    inspector->setSearch("LAMP");
    engine->runFrame();
    std::vector<std::string> names;
    for (engine::Object* o : inspector->matches()) names.push_back(o->name());
    EXPECT_THAT(names, ::testing::ElementsAre("Lamps", "Lamp(Clone)"));
    // A match is listed with its parent's path instead of the tree's indentation, and the tree row
    // of Crate is gone while the search is on.
    EXPECT_NE(shown("Lamps/Lamp(Clone)", DrawnWidget::Kind::Button), nullptr);
    EXPECT_EQ(shown("  Crate", DrawnWidget::Kind::Button), nullptr);
}

TEST_F(InspectorTest, AnEditIsSeenInTheNextFrame) {
    inspector->select(crate());
    // The number picks the component by its position on the object: 0 is the MeshRenderer, 1 the
    // Collider, and -1 stands for the object's own keys, such as position.
    EXPECT_EQ(inspector->setField(*crate(), 0, "color", "[0.9, 0.1, 0.1]"), "");
    EXPECT_EQ(inspector->setField(*crate(), -1, "position", "[4, 0, 5]"), "");
    EXPECT_EQ(inspector->setField(*crate(), 1, "isTrigger", "true"), "");
    engine->runFrame();
    EXPECT_FLOAT_EQ(crate()->getComponent<engine::MeshRenderer>()->color.r, 0.9f);
    EXPECT_FLOAT_EQ(crate()->transform().position().x, 4);
    EXPECT_TRUE(crate()->getComponent<engine::physics::Collider>()->isTrigger);
    EXPECT_NE(shown("[0.9, 0.1, 0.1, 1]", DrawnWidget::Kind::TextField), nullptr);
    EXPECT_NE(shown("[4, 0, 5]", DrawnWidget::Kind::TextField), nullptr);
    EXPECT_NE(shown("true", DrawnWidget::Kind::Button), nullptr);
}

TEST_F(InspectorTest, AValueThatDoesNotFitIsRefusedSayingWhy) {
    struct Case {
        int component;
        const char* field;
        const char* json;
        const char* message;
    };
    // The refusals come from different stages: sphere without quotes is not JSON at all, "capsul"
    // is valid JSON but no known shape, [1, 2] has the wrong length, and "colour" and "positon"
    // name nothing that exists.
    const Case cases[] = {
        {0, "color", "[1, 2]", "color: expected [r, g, b] or [r, g, b, a], got a list of 2"},
        {0, "shape", "\"capsul\"", "shape: unknown value \"capsul\" (did you mean \"capsule\"?) (one of: box, sphere, capsule"},
        {0, "colour", "[1, 1, 1]", "MeshRenderer has no field \"colour\" (did you mean \"color\"?)"},
        {0, "shape", "sphere", "not a value"},
        {-1, "position", "[1, 2, 3, 4]", "position: expected [x, y, z], got a list of 4"},
        {-1, "positon", "[1, 2, 3]", "objects have no key \"positon\""},
    };
    for (const Case& c : cases) EXPECT_THAT(inspector->setField(*crate(), c.component, c.field, c.json), HasSubstr(c.message)) << c.json;
    // Red is still the file's 0.5, so the refused [1, 2] did not leave its first number behind.
    EXPECT_FLOAT_EQ(crate()->getComponent<engine::MeshRenderer>()->color.r, 0.5f);
    EXPECT_EQ(inspector->unsavedEdits(), 0u);
}

TEST_F(InspectorTest, SavingWritesOnlyTheEditedValuesIntoTheSceneFile) {
    const std::string before = read("scenes/arena.json");
    ASSERT_EQ(inspector->setField(*crate(), -1, "position", "[4, 0, 5]"), "");
    ASSERT_EQ(inspector->setField(*crate(), 0, "color", "[0.9, 0.1, 0.1]"), "");
    // A second edit of the same field replaces the first, so the four setField calls here are
    // saved as 3 changes.
    ASSERT_EQ(inspector->setField(*crate(), 0, "color", "[0.9, 0.2, 0.1]"), "") << "the last value of a field is the one saved";
    ASSERT_EQ(inspector->setField(*crate(), 1, "isTrigger", "true"), "") << "a field the file leaves out";
    EXPECT_EQ(inspector->save(), "");
    EXPECT_EQ(inspector->unsavedEdits(), 0u);

    // The expected file is the old text with three replacements, so spacing, line breaks and key
    // order elsewhere must survive the save. The counts 9, 15 and 17 are the lengths of the texts
    // replaced.
    std::string expected = before;
    expected.replace(expected.find("[1, 0, 5]"), 9, "[4, 0, 5]");
    expected.replace(expected.find("[0.5, 0.4, 0.3]"), 15, "[0.9, 0.2, 0.1]");  // as typed
    expected.replace(expected.find("\"size\": [1, 1, 1]"), 17, "\"size\": [1, 1, 1], \"isTrigger\": true");
    EXPECT_EQ(read("scenes/arena.json"), expected);
    EXPECT_TRUE(sink->contains("inspector: saved 3 changes to " + file("scenes/arena.json").string()));

    // The saved file is the scene as edited.
    engine->loadScene(0);
    engine->runFrame();
    // crate() now finds the object built by the reload, so these values come from the file and not
    // from the earlier edits.
    EXPECT_FLOAT_EQ(crate()->transform().position().x, 4);
    EXPECT_FLOAT_EQ(crate()->getComponent<engine::MeshRenderer>()->color.g, 0.2f);
    EXPECT_TRUE(crate()->getComponent<engine::physics::Collider>()->isTrigger);
}

TEST_F(InspectorTest, ACopysFieldsGoIntoItsTemplateButNotWhereItWasPlaced) {
    // The first child of Lamps is a copy made from templates/Lamp.json, so its edits are checked
    // against that file rather than the scene.
    engine::Object* lamp = engine->find("Lamps")->children().front();
    const std::string before = read("templates/Lamp.json");
    ASSERT_EQ(inspector->setField(*lamp, 0, "color", "[0.2, 0.3, 1]"), "");
    // The position of the copy itself is accepted on the live object but reaches neither file, and
    // save still reports success. Bulb sits inside the copy, so its position is part of the
    // template and is written.
    ASSERT_EQ(inspector->setField(*lamp, -1, "position", "[9, 9, 9]"), "");
    ASSERT_EQ(inspector->setField(*lamp->findChild("Bulb"), -1, "position", "[0, 2, 0]"), "");
    EXPECT_EQ(inspector->save(), "");
    std::string expected = before;
    expected.replace(expected.find("[1, 1, 0.8]"), 11, "[0.2, 0.3, 1]");
    expected.replace(expected.find("[0, 1, 0]"), 9, "[0, 2, 0]");
    EXPECT_EQ(read("templates/Lamp.json"), expected);
    EXPECT_EQ(read("scenes/arena.json").find("[9, 9, 9]"), std::string::npos);
}

TEST_F(InspectorTest, ASaveThatCannotBeMadeLeavesTheFileAndSaysWhy) {
    ASSERT_EQ(inspector->setField(*crate(), 0, "color", "[0.9, 0.1, 0.1]"), "");
    // The new text has no objects, so the pending colour has no place to go; save must refuse
    // rather than put back the content it loaded earlier.
    write("scenes/arena.json", "{\"objects\": []}");  // someone else rewrote the file meanwhile
    const std::string problem = inspector->save();
    EXPECT_THAT(problem, HasSubstr("arena.json"));
    EXPECT_EQ(read("scenes/arena.json"), "{\"objects\": []}");
    EXPECT_EQ(inspector->unsavedEdits(), 1u) << "kept for another try";
    EXPECT_THAT(inspector->status(), HasSubstr("not saved"));
}

}  // namespace
