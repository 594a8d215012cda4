// The stand-alone update notice's line drawn on the headless GUI: in the middle of the screen, at
// a font size of a twentieth of its width, following the status lines it is given.
#include "menus/FakeUpdate.h"
#include "support/GuiWorld.h"

#include <gtest/gtest.h>

namespace {

using engine::gui::DrawnWidget;

TEST(FakeUpdateDraw, TheLineSitsAtItsRectangleInItsFontSize) {
    struct Case {
        int width, height;
        engine::Rect rect;
    };
    const Case cases[] = {{1080, 1920, {432, 832, 270, 108}}, {1280, 720, {512, 312, 320, 128}}};
    for (const Case& c : cases) {
        engine::test::GuiWorld world(c.width, c.height);
        auto* notice = world.engine.createObject("Notice").addComponent<DefaultFakeUpdate>();
        world.frames(1);
        const DrawnWidget* line = world.frame().find("Loading", DrawnWidget::Kind::Label);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->rect, c.rect);
        EXPECT_EQ(line->fontSize, c.width / 20);
        notice->HandleChangeStatus("Loading..", 0.5f);
        world.frames(1);
        EXPECT_NE(world.frame().find("Loading..", DrawnWidget::Kind::Label), nullptr);
    }
}

}  // namespace
