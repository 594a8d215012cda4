#include "platform/java/StandInPlugin.h"

#include <charconv>

namespace engine {

namespace {

// to_chars ignores the locale, so the decimal separator is a point everywhere, and it writes the
// shortest text that reads back as the same number: 2.0 becomes "2", 0.5 becomes "0.5".
std::string numberText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

const char* interstitialText(StandInPluginSettings::Interstitial interstitial) {
    switch (interstitial) {
        case StandInPluginSettings::Interstitial::Loads: return "loads";
        case StandInPluginSettings::Interstitial::Fails: return "fails";
        case StandInPluginSettings::Interstitial::Never: return "never";
    }
    // Reached only by a value outside the enumeration.
    return "loads";
}

}  // namespace

std::vector<JvmProperty> standInPluginProperties(const StandInPluginSettings& settings) {
    std::vector<JvmProperty> properties{
        {"fpsgame.plugin.record", settings.recordCalls ? "true" : "false"},
        {"fpsgame.plugin.interstitialDelay", numberText(settings.interstitialDelaySeconds)},
        {"fpsgame.plugin.interstitial", interstitialText(settings.interstitial)},
        {"fpsgame.plugin.refuseListenerArgument", settings.refuseListenerArgument ? "true" : "false"},
    };
    // Optional settings are left out rather than sent empty. The script is tested for presence,
    // not for content.
    if (!settings.dataFolder.empty()) properties.emplace_back("fpsgame.plugin.dataDir", settings.dataFolder);
    if (settings.scriptFile) properties.emplace_back("fpsgame.plugin.script", *settings.scriptFile);
    return properties;
}

}  // namespace engine
