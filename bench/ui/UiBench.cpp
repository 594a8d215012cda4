// The widget toolkit's per-frame cost, headless: laying out every widget of a screen and finding
// the widget under a touch, for the shipped main menu (in its Normal state, as a player first sees
// it) and for a screen of 1,000 widgets. Drawing is measured separately against the canvas that
// draws nothing, so it counts the toolkit's own work (the renderer's cost is not included).
#include "localization/Localizator.h"
#include "menus/NMenu.h"
#include "menus/Registration.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/render/Canvas.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"
#include "startup/CustomResourcesManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// The shipped menu scene, started and settled in its Normal state.
struct MenuScene {
    MenuScene() {
        engine::log::setTerminal(false);
        engine::setDevice(nullptr);
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        engine::registerUiComponents(engine::registry());
        Menus::registerMenusComponents(engine::registry());
        CustomCode::CustomResourcesManager::isInit = true;
        engine.setBuildList({{0, "menu", std::string(GAME_CONTENT_DIR) + "/scenes/menu.json"}});
        engine.loadFirstScene();
        for (int i = 0; i < 3; ++i) engine.runFrame();
        if (!NMenu::Instance || NMenu::Instance->State() != NMenuState::Normal) throw std::runtime_error("the menu did not settle");
        root = engine.findComponent<engine::UIRoot>();
        root->layout();
        const engine::Rect r = engine::findActiveWidget("Play")->rect();
        touch = {r.x + r.w / 2, r.y + r.h / 2};
    }
    engine::Engine engine{{.contentDir = GAME_CONTENT_DIR}};
    engine::UIRoot* root = nullptr;
    engine::Vec2 touch;
};

void BM_MenuSceneLayoutAndHitTest(benchmark::State& state) {
    MenuScene scene;
    for (auto _ : state) {
        scene.root->layout();
        benchmark::DoNotOptimize(scene.root->hitTest(scene.touch));
    }
    state.counters["widgets"] = static_cast<double>(scene.root->widgets().size());
}
BENCHMARK(BM_MenuSceneLayoutAndHitTest);

// The same with the settings panel open: its two toggles and two volume bars are laid out too.
void BM_MenuSettingsLayoutAndHitTest(benchmark::State& state) {
    MenuScene scene;
    NMenu::Instance->OnSettingsButton_Click();
    scene.engine.runFrame();
    for (auto _ : state) {
        scene.root->layout();
        benchmark::DoNotOptimize(scene.root->hitTest(scene.touch));
    }
    state.counters["widgets"] = static_cast<double>(scene.root->widgets().size());
}
BENCHMARK(BM_MenuSettingsLayoutAndHitTest);

void BM_MenuSceneDrawSubmission(benchmark::State& state) {
    MenuScene scene;
    engine::NullCanvas canvas;
    scene.root->layout();
    for (auto _ : state) scene.root->draw(canvas);
}
BENCHMARK(BM_MenuSceneDrawSubmission);

// 1,000 widgets: a 40 x 25 grid of sprites, every other one a button, each 30 x 26 units.
struct GridScreen {
    GridScreen() {
        engine::log::setTerminal(false);
        engine::setDevice(nullptr);
        engine::registerUiComponents(engine::registry());
        engine::Object& rootObject = engine.createObject("Root");
        root = rootObject.addComponent<engine::UIRoot>();
        for (int i = 0; i < 1000; ++i) {
            engine::Object& o = engine.createObject("Cell");
            o.setParent(&rootObject, false);
            auto* s = o.addComponent<engine::UISprite>();
            const int x = (i % 40) * 32, y = (i / 40) * 28;
            s->left = {0, x}, s->right = {0, x + 30}, s->bottom = {0, y}, s->top = {0, y + 26};
            s->depth = i % 7;
            if (i % 2 == 0) o.addComponent<engine::UIButton>();
        }
        root->layout();
    }
    engine::Engine engine;
    engine::UIRoot* root = nullptr;
};

void BM_ThousandWidgetsLayoutAndHitTest(benchmark::State& state) {
    GridScreen screen;
    const engine::Vec2 touch{640, 350};
    for (auto _ : state) {
        screen.root->layout();
        benchmark::DoNotOptimize(screen.root->hitTest(touch));
    }
    state.counters["widgets"] = static_cast<double>(screen.root->widgets().size());
}
BENCHMARK(BM_ThousandWidgetsLayoutAndHitTest);

}  // namespace
