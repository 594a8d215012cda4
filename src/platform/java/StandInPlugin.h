#pragma once
// Settings of the desktop's stand-in for the native ad and analytics plug-in (java/).
//
// The stand-in reads them as Java system properties when it is first called; the application
// fills StandInPluginSettings from its command line and passes the properties to the embedded
// VM (EmbeddedJvm.h). The stand-in appends one JSON line per call it receives to
// kPluginCallLogName in the data folder.
//
//   engine::StandInPluginSettings plugin;
//   plugin.dataFolder = dataFolder;
//   plugin.scriptFile = "ads.json";                  // --plugin-script
//   settings.properties = engine::standInPluginProperties(plugin);

#include <optional>
#include <string>
#include <vector>

#include "platform/java/EmbeddedJvm.h"

namespace engine {

inline constexpr const char* kPluginCallLogName = "plugin-calls.jsonl";

struct StandInPluginSettings {
    enum class Interstitial {
        Loads,  // reports onInterstitialLoaded after the delay
        Fails,  // reports onInterstitialFailed after the delay
        Never,  // reports nothing
    };

    std::string dataFolder;                 // where the call log goes; empty: no call log
    bool recordCalls = true;                // off: calls are not logged (benchmarks)
    double interstitialDelaySeconds = 2.0;  // from the listener's registration to the report
    Interstitial interstitial = Interstitial::Loads;
    bool refuseListenerArgument = false;    // setInterstitialListener(name) throws
    std::optional<std::string> scriptFile;  // JSON list of timed messages to send
};

std::vector<JvmProperty> standInPluginProperties(const StandInPluginSettings& settings);

}  // namespace engine
