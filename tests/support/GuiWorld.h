#pragma once
// A headless engine with the GUI attached and a synthetic pointer, for tests that draw and press:
//
//   engine::test::GuiWorld world(1080, 1920);
//   world.draw([&](engine::gui::Gui& gui) { pressed |= gui.button({10, 10, 100, 40}, "OK"); });
//   world.click(50, 30);   // runs the frames of a press and a release there
//   world.frame().find("OK");

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gui/Gui.h"
#include "platform/gui/HeadlessGui.h"

#include <functional>
#include <memory>

namespace engine::test {

// Calls a function in the overlay phase of every frame.
class OverlayProbe : public Component {
public:
    std::function<void(gui::Gui&)> drawing;
    void onOverlay() override {
        if (drawing) drawing(gui::current());
    }
};

// The headless GUI with a synthetic pointer on an engine that a test already has.
class AttachedGui {
public:
    AttachedGui(Engine& engine, int screenWidth, int screenHeight) : engine_(engine) {
        device().setScreenSize(screenWidth, screenHeight);
        gui->setBackend(std::make_shared<gui::HeadlessGuiBackend>(pointer));
        gui::attach(engine, gui);
    }
    ~AttachedGui() { gui::install(nullptr); }  // the engine's overlay hooks then find this GUI gone
    AttachedGui(const AttachedGui&) = delete;
    AttachedGui& operator=(const AttachedGui&) = delete;

    // A press and a release inside a rectangle (a pixel in from its top-left corner), and the two
    // frames they take.
    void click(const Rect& rect) {
        pointer->click({rect.x + 1, rect.y + 1});
        engine_.runFrame();
        engine_.runFrame();
    }
    const gui::Frame& frame() const { return gui->lastFrame(); }

    std::shared_ptr<gui::SyntheticPointer> pointer = std::make_shared<gui::SyntheticPointer>();
    std::shared_ptr<gui::Gui> gui = std::make_shared<gui::Gui>();

private:
    Engine& engine_;
};

class GuiWorld {
public:
    explicit GuiWorld(int screenWidth = 1280, int screenHeight = 720) {
        setDevice(nullptr);
        device().setScreenSize(screenWidth, screenHeight);
        gui = std::make_shared<gui::Gui>();
        backend = std::make_shared<gui::HeadlessGuiBackend>(pointer);
        gui->setBackend(backend);
        engine.setBuildList({{0, "scene", ""}});
        engine.setSceneBuilder("scene", [](Engine&) {});
        engine.loadFirstScene();
        gui::attach(engine, gui);
    }
    ~GuiWorld() {
        engine.shutdown();
        gui::install(nullptr);
        setDevice(nullptr);
    }
    GuiWorld(const GuiWorld&) = delete;
    GuiWorld& operator=(const GuiWorld&) = delete;

    // Adds a drawing step of its own (on an object of its own) and runs one frame so that the
    // GUI knows the windows it makes.
    void draw(std::function<void(gui::Gui&)> drawing) {
        engine.createObject("probe").addComponent<OverlayProbe>()->drawing = std::move(drawing);
        engine.runFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame();
    }
    // A press and a release at a point of the screen, and the frames they take.
    void click(float x, float y) {
        pointer->click({x, y});
        frames(2);
    }
    void drag(Vec2 from, Vec2 to) {
        pointer->drag(from, to);
        frames(3);
    }
    const gui::Frame& frame() const { return gui->lastFrame(); }

    Engine engine;
    std::shared_ptr<gui::SyntheticPointer> pointer = std::make_shared<gui::SyntheticPointer>();
    std::shared_ptr<gui::HeadlessGuiBackend> backend;
    std::shared_ptr<gui::Gui> gui;
};

}  // namespace engine::test
