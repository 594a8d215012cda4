/*
 * Sets up the debug GUI for a run, drawn in the window or only laid out, and takes it down at the
 * end. It also lets lookups by widget name fall back to the overlay's buttons. The widget record
 * is read from the live GUI, so finishOverlay writes it before uninstalling.
 */
#include "app/Overlay.h"

#include "app/Presentation.h"
#include "platform/core/Engine.h"
#include "platform/gui/Gui.h"
#include "platform/gui/HeadlessGui.h"
#include "platform/gui/WindowGui.h"
#include "platform/input/Input.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/window/Window.h"

#include <fstream>
#include <memory>

namespace game {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// These names go into the record file, so changing one changes its format. The "?" covers a value
// outside the listed kinds.
const char* kindName(engine::gui::DrawnWidget::Kind kind) {
    using Kind = engine::gui::DrawnWidget::Kind;
    switch (kind) {
        case Kind::Label: return "Label";
        case Kind::Button: return "Button";
        case Kind::Box: return "Box";
        case Kind::Window: return "Window";
        case Kind::ScrollView: return "ScrollView";
        case Kind::TextField: return "TextField";
    }
    return "?";
}

void writeRecord(const GameOptions& options) {
    if (!options.guiRecord) return;
    std::ofstream out(*options.guiRecord);
    for (const engine::gui::DrawnWidget& w : engine::gui::current().lastFrame().widgets) {
        // One JSON object per line, in the order of the last frame's widgets. A box at 0, 0 that
        // is 800 wide and 64 high gets the rect 0, 0, 800, 64.
        engine::json::Value line = engine::json::Value::object();
        line.set("kind", engine::json::Value(kindName(w.kind)));
        line.set("text", engine::json::Value(w.text));
        engine::json::Value rect = engine::json::Value::array();
        for (float v : {w.rect.x, w.rect.y, w.rect.w, w.rect.h}) rect.push(engine::json::Value(static_cast<double>(v)));
        line.set("rect", rect);
        line.set("window", engine::json::Value(w.windowId));
        out << engine::json::write(line) << '\n';
    }
    // Stream errors stick, so one check after the loop catches a failed open as well as a failed
    // write.
    if (!out) engine::log::error("game: cannot write the overlay record " + *options.guiRecord);
}

}  // namespace

void installOverlay(engine::Engine& engine, const GameOptions& /*options*/, const Presentation& presentation) {
    engine::gui::GuiOptions guiOptions;
    guiOptions.fontFile = kFontFile;
    guiOptions.rasterise = presentation.windowed();  // a headless overlay is laid out, never drawn
    auto gui = std::make_shared<engine::gui::Gui>(guiOptions);
    // Turns true only once attaching has worked, so an exception there leads to the headless
    // backend just as a run without a window does.
    bool windowed = false;
    if (presentation.windowed()) {
        try {
            engine::gui::WindowGuiBackend::attach(*gui, engine::window());
            windowed = true;
        } catch (const engine::Exception& e) {
            engine::log::warning(std::string("GUI: ") + e.what() + "; the debug overlay runs without drawing");
        }
    }
    // No window: a pointer that follows the touches, and nothing drawn.
    if (!windowed) {
        auto pointer = std::make_shared<engine::gui::SyntheticPointer>();
        pointer->followTouches();
        gui->setBackend(std::make_shared<engine::gui::HeadlessGuiBackend>(pointer));
    }
    engine::gui::attach(engine, gui);
    // Once the frame's touches are in (the platform's, the script's, the demo player's), before any
    // component reads them.
    engine.addFrameHook(engine::FramePhase::Notices, [] { engine::gui::takeOverlayTouches(engine::input()); });
}

// The wrapped locator is asked first and wins when both know the name. If neither does, the result
// carries both problems, joined by "; ".
engine::WidgetLocator withOverlayButtons(engine::WidgetLocator ui) {
    return [ui = std::move(ui)](std::string_view name) {
        engine::WidgetPlace place = ui(name);
        if (place.problem.empty()) return place;
        const engine::WidgetPlace button = engine::gui::locateButton(name);
        if (button.problem.empty()) return button;
        place.problem += "; " + button.problem;
        return place;
    };
}

void finishOverlay(const GameOptions& options) {
    writeRecord(options);
    engine::gui::install(nullptr);
}

}  // namespace game
