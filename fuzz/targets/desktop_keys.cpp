// The desktop key table as a game reads it: content's "desktop_keys.json", loaded from the
// content folder at start (a table that cannot be read is one error naming the file, and the
// game plays without it), then used as every run uses it: each bound key going down and up
// presses and releases its widget with a finger of its own, in a game booted to the menu.
// Checked: an error names the file, every binding has a key and a widget, a press is taken exactly
// when its widget is there, and the presses leave no finger down.
#include "FuzzSupport.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/WidgetPress.h"
#include "platform/ui/Widgets.h"
#include "platform/window/DesktopKeyMap.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ContentOverlay content({"desktop_keys.json"});
    static fuzz::BootedGame& game = fuzz::BootedGame::instance();
    static const bool ready = [] {
        engine::pressWidgetsWithTouches(engine::locateWidget);
        return true;
    }();
    (void)ready;
    content.write(fuzz::text(data, size));
    const std::string path = (content.root() / "desktop_keys.json").string();
    if (!std::filesystem::exists(path)) fuzz::fail("the key table was not written");
    engine::DesktopKeyMap map;
    try {
        map = engine::DesktopKeyMap::load(path);
    } catch (const engine::Exception& e) {
        if (std::string_view(e.what()).find("desktop_keys.json") == std::string_view::npos)
            fuzz::fail(std::string("an error that does not name the file: ") + e.what());
        return 0;
    }
    // The first few bindings, each key down for a frame and up again (a key bound twice presses
    // its first widget, as the window looks it up).
    std::size_t pressed = 0;
    for (const engine::KeyToWidget& binding : map.bindings()) {
        if (binding.key == engine::KeyCode::None || binding.widget.empty()) fuzz::fail("a binding without a key or a widget");
        if (pressed++ == 8) break;
        const std::string* widget = map.widgetFor(binding.key);
        if (widget == nullptr) fuzz::fail("a bound key that finds no widget");
        // The press handler finds the widget as input scripts do: a press takes exactly when it is there.
        const bool there = engine::locateWidget(*widget).problem.empty();
        if (engine::pressWidget(*widget, true) != there) fuzz::fail("a key press taken or refused against where its widget is");
        if (std::getenv("FUZZ_LOG")) std::fprintf(stderr, "desktop_keys: %s %s\n", widget->c_str(), there ? "pressed" : "not there");
        game.runFrames(1);
        engine::pressWidget(*widget, false);
        game.runFrames(1);
    }
    if (engine::input().touchCount() != 0) fuzz::fail("a key press that left a finger down");
    if (game.engine().activeSceneName() != "menu") {
        // A bound widget started the game or opened another screen: back to the menu for the next input.
        game.engine().loadScene("menu");
        game.runFrames(2);
    }
    game.forgetRecords();
    return 0;
}
