/*
 * Holds the menu readers in use in one object built at the first call of menus(); the default
 * readers look up the live menus anew each time they are called.
 */
#include "audio/MenuView.h"

#include "menus/NGameMenu.h"
#include "menus/NMenu.h"

namespace Audio {

namespace {
MenuView defaultView() {
    return MenuView{
        [] { return NMenu::Instance != nullptr; },
        []() -> std::optional<NGameMenuState> {
            if (!NGameMenu::Instance) return std::nullopt;
            return NGameMenu::Instance->State();
        },
    };
}
}  // namespace

MenuView& menus() {
    static MenuView view = defaultView();
    return view;
}

void resetMenus() { menus() = defaultView(); }

}  // namespace Audio
