// What a level designer is told about a resource that is not there: the file, the line, the object,
// the component and the field, when the scene loads (in a window and headless alike), with the
// closest resource of that folder.

#include "app/DesignerFixture.h"

#include <gmock/gmock.h>

namespace {

using designertest::DesignerFixture;
using ::testing::HasSubstr;

class DesignerMessages : public DesignerFixture {};

TEST_F(DesignerMessages, AMissingImageIsNamedWhereTheSceneNamesIt) {
    struct Case {
        const char* component;  // a component that shows an image, with the misspelt path
        const char* expected;   // after "arena.json: line 3: object \"Box\": "
        bool suggests;          // the close name is offered
    };
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "fields": {"texture": "Image/crat"}})",
         "component \"MeshRenderer\": field \"texture\": no image resource \"Image/crat\" under ", true},
        {R"({"type": "UISprite", "fields": {"image": "Image/Crate"}})", "component \"UISprite\": field \"image\": no image resource \"Image/Crate\"", true},
        {R"({"type": "UITexture", "fields": {"texture": "Images/crate"}})", "component \"UITexture\": field \"texture\": no image resource", false},
    };
    for (const Case& c : cases) {
        write("scenes/arena.json", std::string("{\"objects\": [\n{\"name\": \"Box\", \"components\": [\n") + c.component + "]}]}");
        sink->clear();
        engine->loadScene(0);
        engine->runFrame();
        ASSERT_NE(engine->find("Box"), nullptr) << "a missing image does not stop the load";
        bool found = false;
        for (const auto& e : sink->entries())
            if (e.type == engine::LogType::Warning && e.message.find(file("scenes/arena.json").string() + ": line 3: object \"Box\": " + c.expected) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << c.component << "\n" << ::testing::PrintToString(sink->messages());
        EXPECT_EQ(sink->contains("(did you mean \"Image/crate\"?): it draws as a placeholder"), c.suggests) << c.component;
    }
}

TEST_F(DesignerMessages, AnImageThatIsThereIsNotMentioned) {
    write("scenes/arena.json", R"({"objects": [{"name": "Box", "components": [{"type": "MeshRenderer", "fields": {"texture": "Image/crate"}}]}]})");
    sink->clear();
    engine->loadScene(0);
    engine->runFrame();
    ASSERT_NE(engine->find("Box"), nullptr);
    EXPECT_FALSE(sink->contains("no image resource"));
}

}  // namespace
