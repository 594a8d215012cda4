/*
 * Keeps two sets of readers, the defaults and those in use, so that replacing the ones in use
 * leaves something for resetMenus to restore.
 */
#include "audio/MenuView.h"

namespace Audio {

namespace {
MenuView noMenus() {
    return MenuView{[] { return false; }, []() -> std::optional<LevelScreen> { return std::nullopt; }};
}
MenuView& defaults() {
    static MenuView view = noMenus();
    return view;
}
}  // namespace

MenuView& menus() {
    static MenuView view = defaults();
    return view;
}

void setDefaultMenus(MenuView view) {
    defaults() = view;
    menus() = std::move(view);
}

void resetMenus() { menus() = defaults(); }

}  // namespace Audio
