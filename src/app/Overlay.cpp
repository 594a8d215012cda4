#include "app/Overlay.h"

#include "platform/core/Engine.h"
#include "platform/gui/Gui.h"
#include "platform/gui/HeadlessGui.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"

#include <fstream>
#include <memory>

namespace game {

namespace {

const char* kindName(engine::gui::DrawnWidget::Kind kind) {
    using Kind = engine::gui::DrawnWidget::Kind;
    switch (kind) {
        case Kind::Label: return "Label";
        case Kind::Button: return "Button";
        case Kind::Box: return "Box";
        case Kind::Window: return "Window";
        case Kind::ScrollView: return "ScrollView";
    }
    return "?";
}

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

void installOverlay(engine::Engine& engine, const GameOptions& /*options*/) {
    engine::gui::GuiOptions guiOptions;
    guiOptions.fontFile = kFontFile;
    auto gui = std::make_shared<engine::gui::Gui>(guiOptions);
    // No window: a pointer that nobody moves, and nothing drawn.
    gui->setBackend(std::make_shared<engine::gui::HeadlessGuiBackend>());
    engine::gui::attach(engine, gui);
}

void writeOverlayRecord(const GameOptions& options) {
    if (!options.guiRecord) return;
    std::ofstream out(*options.guiRecord);
    for (const engine::gui::DrawnWidget& w : engine::gui::current().lastFrame().widgets) {
        engine::json::Value line = engine::json::Value::object();
        line.set("kind", engine::json::Value(kindName(w.kind)));
        line.set("text", engine::json::Value(w.text));
        engine::json::Value rect = engine::json::Value::array();
        for (float v : {w.rect.x, w.rect.y, w.rect.w, w.rect.h}) rect.push(engine::json::Value(static_cast<double>(v)));
        line.set("rect", rect);
        line.set("window", engine::json::Value(w.windowId));
        out << engine::json::write(line) << '\n';
    }
    if (!out) engine::log::error("game: cannot write the overlay record " + *options.guiRecord);
}

}  // namespace game
