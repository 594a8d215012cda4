// The localization files as the game imports them. The input's first byte picks the file that the
// rest replaces ("loc", "user_loc" or "fake_update_loc"; the other two are the shipped ones); the
// localizer then starts as the main menu starts it, looks up the update screen's status lines and
// localizes a label, and the translators' check (--check-localization) reads the same folder.
#include "FuzzSupport.h"

#include "config/VoParseJsonConfig.h"
#include "localization/LocalizationCheck.h"
#include "localization/Localizator.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

#include <sstream>

namespace {

const char* const kFiles[] = {"Resources/loc.xml", "Resources/user_loc.xml", "Resources/fake_update_loc.xml"};

fuzz::ContentOverlay& content() {
    static fuzz::ContentOverlay overlay({kFiles[0], kFiles[1], kFiles[2]});
    return overlay;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::size_t replaced = 0;
    static const bool ready = [] {
        fuzz::quietLog();
        engine::setResources(std::make_shared<engine::Resources>(content().root().string()));
        engine::setDevice(std::make_shared<engine::Device>());
        engine::device().setLanguage("Russian");
        using VoConfigsParser::VoParseJsonConfig;
        VoParseJsonConfig::ParseBuildParams(engine::resources().readStreamingText("vo_builds.txt"));
        VoParseJsonConfig::ParseProjectInfo(engine::resources().readStreamingText("vo_project.txt"));
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::size_t which = data[0] % 3;
    if (which != replaced) content().restore(replaced);
    replaced = which;
    content().write(fuzz::text(data + 1, size - 1), which);

    // The check installs its own resources and device; the game's come back afterwards.
    std::ostringstream out, err;
    Localization::runLocalizationCheck(content().root().string(), "Russian", out, err);
    engine::setResources(std::make_shared<engine::Resources>(content().root().string()));
    engine::setDevice(std::make_shared<engine::Device>());
    engine::device().setLanguage("Russian");

    Localizator::Init();
    for (int i = 0; i < 4; ++i) Localizator::GetString("fake_" + std::to_string(i));
    Localizator::Localize("[play] [settings] [exit]");
    return 0;
}
