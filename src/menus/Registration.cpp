#include "menus/Registration.h"

#include "audio/VolumeBar.h"
#include "localization/LocalizedLabel.h"
#include "menus/BannerSetup.h"
#include "menus/FakeUpdate.h"
#include "menus/NGameMenu.h"
#include "menus/NMenu.h"
#include "menus/TemplatePlacer.h"

namespace Menus {

void registerMenusComponents(engine::Registry& registry) {
    registerBannerComponents(registry);
    registerNMenu(registry);
    registerNGameMenu(registry);
    registerFakeScreens(registry);
    registerTemplatePlacer(registry);
    // The menus' settings panel and labels: their types live in audio and localization.
    Audio::registerVolumeBarComponents(registry);
    Localization::registerLabelComponents(registry);
}

}  // namespace Menus
