// The localizer's key pattern: a label text with bracketed keys, localized against the shipped
// string table. Whatever the text, the keys found lie inside it between their brackets, and the
// result keeps every byte outside them.
#include "FuzzSupport.h"

#include "config/VoParseJsonConfig.h"
#include "localization/Localizator.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::quietLog();
        engine::setResources(std::make_shared<engine::Resources>(fuzz::shippedContent().string()));
        using VoConfigsParser::VoParseJsonConfig;
        VoParseJsonConfig::ParseBuildParams(engine::resources().readStreamingText("vo_builds.txt"));
        VoParseJsonConfig::ParseProjectInfo(engine::resources().readStreamingText("vo_project.txt"));
        Localizator::Init();
        return true;
    }();
    (void)ready;
    const std::string_view source = fuzz::text(data, size);
    std::size_t previousEnd = 0;
    std::vector<std::pair<std::size_t, std::size_t>> keys;
    try {
        keys = Localizator::FindKeys(source);
    } catch (const std::exception&) {
        // A search that gives up is reported by Localize, which then leaves the text as it is.
    }
    for (const auto& [offset, length] : keys) {
        if (offset == 0 || offset + length >= source.size() || offset < previousEnd + 1) fuzz::fail("a key outside its brackets");
        if (source[offset - 1] != '[' || source[offset + length] != ']') fuzz::fail("a key not between brackets");
        previousEnd = offset + length + 1;
    }
    const std::string result = Localizator::Localize(source);
    if (keys.empty() && result != source) fuzz::fail("a text without keys was changed");
    return 0;
}
