// The gun seen on landscape and portrait screens: its barrel's end keeps its place and size,
// counted in shorter sides of the screen, as the renderer projects it; the muzzle that shots
// leave from does not move.
#include "GameplayWorld.h"
#include "gameplay/ViewModel.h"
#include "platform/render/DrawList.h"

namespace {

using engine::Vec3;

class ViewModelTest : public GameplayWorld {
protected:
    // The player's camera and gun as the shipped levels place them, turned and pitched a little.
    ViewModelTest() {
        engine::Object& p = world.createObject("player");
        p.transform().localPosition = {3, 0, -2};
        p.transform().localRotation = engine::Quat::euler(-10, 35, 0);
        engine::Object& cam = world.createObject("Camera");
        cam.setParent(&p, false);
        cam.transform().localPosition = {0, 1.55f, 0};
        auto* c = cam.addComponent<engine::Camera>();
        c->fieldOfView = 65;
        c->keepWidthBelowAspect = 1.2f;
        c->nearPlane = 0.05f;
        weapon = &world.createObject("Weapon");
        weapon->setParent(&p, false);
        weapon->transform().localPosition = {0.22f, 1.28f, 0.35f};
        view = weapon->addComponent<ViewModel>();
        view->camera = &cam;
        view->anchor = {0, 0.02f, 0.46f};
        muzzle = &world.createObject("Muzzle");
        muzzle->setParent(&p, false);
        muzzle->transform().localPosition = {0.22f, 1.3f, 0.85f};
        frames(1);
    }

    struct Seen {
        float right, above, width;  // in shorter sides: from the centre, from the bottom edge; across the barrel
    };
    // Where the barrel's end and a point 5 cm to its side are drawn on a screen of w x h pixels.
    Seen seen(int w, int h) {
        view->place(w, h);
        engine::DrawListBuilder builder;
        engine::DrawList list;
        builder.build(world, w, h, list);
        const auto pixel = [&](Vec3 local) {
            const Vec3 ndc = list.view.projection.transformPoint(list.view.view.transformPoint(weapon->transform().transformPoint(local)));
            return engine::Vec2{(ndc.x + 1) * 0.5f * static_cast<float>(w), (ndc.y + 1) * 0.5f * static_cast<float>(h)};
        };
        const float shorter = static_cast<float>(std::min(w, h));
        const engine::Vec2 tip = pixel(view->anchor), side = pixel(view->anchor + Vec3{0.05f, 0, 0});
        return {(tip.x - static_cast<float>(w) / 2) / shorter, tip.y / shorter, std::hypot(side.x - tip.x, side.y - tip.y) / shorter};
    }

    engine::Object* weapon = nullptr;
    engine::Object* muzzle = nullptr;
    ViewModel* view = nullptr;
};

TEST_F(ViewModelTest, TheBarrelsEndKeepsItsPlaceAndSizeOnEveryScreen) {
    const Seen landscape = seen(1280, 720);
    EXPECT_NEAR(weapon->transform().localPosition.x, 0.22f, 1e-5f) << "the authored screen leaves the gun as placed";
    EXPECT_NEAR(weapon->transform().localScale.x, 1, 1e-5f);
    ASSERT_GT(landscape.right, 0.05f) << "right of the centre";
    ASSERT_GT(landscape.above, 0.05f) << "above the bottom edge";
    const Vec3 shotsLeave = muzzle->transform().position();
    struct Case {
        const char* what;
        int w, h;
    };
    for (const Case& c : {Case{"upright phone", 1080, 2340}, Case{"wide phone held sideways", 2340, 1080},
                          Case{"square", 900, 900}, Case{"upright tablet", 1536, 2048}, Case{"small window", 640, 360}}) {
        SCOPED_TRACE(c.what);
        const Seen s = seen(c.w, c.h);
        EXPECT_NEAR(s.right, landscape.right, 2e-3f);
        EXPECT_NEAR(s.above, landscape.above, 2e-3f);
        EXPECT_NEAR(s.width, landscape.width, 2e-3f);
        EXPECT_NEAR(engine::distance(muzzle->transform().position(), shotsLeave), 0, 1e-6f) << "shots do not depend on the screen";
    }
    seen(1280, 720);
    EXPECT_NEAR(weapon->transform().localPosition.y, 1.28f, 1e-5f) << "back as placed";
}

TEST_F(ViewModelTest, WithoutTheKeptWidthAnUprightScreenStillSeesTheGunAlike) {
    world.find("Camera")->getComponent<engine::Camera>()->keepWidthBelowAspect = 0;
    const Seen landscape = seen(1280, 720), portrait = seen(1080, 2340);
    EXPECT_NEAR(portrait.right, landscape.right, 2e-3f);
    EXPECT_NEAR(portrait.above, landscape.above, 2e-3f);
    EXPECT_NEAR(portrait.width, landscape.width, 2e-3f);
}

}  // namespace
