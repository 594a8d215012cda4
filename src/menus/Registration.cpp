/*
 * Registers the component types the menu scenes use and tells the audio code how to ask about the
 * menus. The audio side gets two callbacks, and screenOf translates the in-game menu's state for
 * it.
 */
#include "menus/Registration.h"

#include "audio/MenuView.h"
#include "audio/VolumeBar.h"
#include "localization/LocalizedLabel.h"
#include "menus/BannerSetup.h"
#include "menus/FakeUpdate.h"
#include "menus/NGameMenu.h"
#include "menus/NMenu.h"
#include "menus/TemplatePlacer.h"

namespace Menus {

namespace {

// Maps by name because the two enums are separate types whose numbers need not match. Normal, like
// a value outside the enum, ends as Playing.
Audio::LevelScreen screenOf(NGameMenuState state) {
    switch (state) {
        case NGameMenuState::Pause: return Audio::LevelScreen::Paused;
        case NGameMenuState::Win: return Audio::LevelScreen::Won;
        case NGameMenuState::Loss: return Audio::LevelScreen::Lost;
        case NGameMenuState::Loading: return Audio::LevelScreen::Loading;
        case NGameMenuState::Normal: break;
    }
    return Audio::LevelScreen::Playing;
}

}  // namespace

void registerMenusComponents(engine::Registry& registry) {
    registerBannerComponents(registry);
    registerNMenu(registry);
    registerNGameMenu(registry);
    registerFakeScreens(registry);
    registerTemplatePlacer(registry);
    // The menus' settings panel and labels: their types live in audio and localization.
    Audio::registerVolumeBarComponents(registry);
    // Localization's own registration function adds no types, so the label types depend on this
    // call.
    Localization::registerLabelComponents(registry);
    // The music follows the menus through its own door.
    Audio::setDefaultMenus({
        [] { return NMenu::Instance != nullptr; },
        []() -> std::optional<Audio::LevelScreen> {
            // An empty result means there is no in-game menu, which differs from Playing. Instance
            // is read at each call, so scene changes are followed.
            if (!NGameMenu::Instance) return std::nullopt;
            return screenOf(NGameMenu::Instance->State());
        },
    });
}

}  // namespace Menus
