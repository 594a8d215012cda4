#pragma once
// The kit's configuration reader. On its object "VoConfigsParser" it reads vo_builds.txt and
// vo_project.txt from the streaming-assets folder before its first frame, checks every key, and
// fills VoBuildParamsInside and VoProjectInfoInside (VoConfigRecords.h). A faulty file is fatal:
// each fault is logged as an error ("VoConfigParser: ..."), and the application is asked to quit
// with a non-zero status; the waiting callbacks then never run.
//
//   VoConfigsParser::VoParseJsonConfig::isParseEnd(this, &MyKit::LoadPlugin);  // now or once read
//   if (auto params = VoConfigsParser::VoParseJsonConfig::GetVoBuildParams()) use(params->payment);
//
// On a folder, a file:// folder or a folder inside an archive (jar:file://...apk!/assets, as on a
// phone) both files are read inside the reader's start step, build parameters first, and a missing
// one is a read failure ("Problem reading file! Message: Resources: cannot read ...: no such file").
// At a web address (http://, https://) each file is fetched over HTTP and the reader waits across
// frames; no response is a read failure naming the address.

#include "config/VoConfigRecords.h"
#include "diagnostics/VoLogger.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Registry;
}

namespace VoConfigsParser {

class VoParseJsonConfig : public engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "VoConfigsParser";
    static constexpr const char* BUILD_PARAMS_FILE = "vo_builds.txt";
    static constexpr const char* PROJECT_INFO_FILE = "vo_project.txt";
    // The status the application is asked to quit with when a configuration file is faulty.
    static constexpr int EXIT_STATUS_CONFIG_ERROR = 1;

    // Log every accepted value and the success lines. Nothing in the game sets it.
    static inline bool printDebug = false;
    // The live reader, or none.
    static inline VoParseJsonConfig* instance = nullptr;

    static inline std::vector<std::string> validValuesOrientation{"ll", "lr", "p", "pud", "ar"};
    static inline std::vector<std::string> validValuesBannerPositionX{"left", "center", "right"};
    static inline std::vector<std::string> validValuesBannerPositionY{"top", "center", "bottom"};
    static inline std::vector<std::string> validValuesBuildType{"release", "test", "screenshot"};

    // The callbacks waiting for both files; raised once, at the end of the later file, when both
    // were read without error. Subscribe and unsubscribe on it from any thread.
    static inline engine::CallbackList<> Init;

    // Runs the callback now when both files are read, otherwise subscribes it to Init.
    static void isParseEnd(engine::Subscriber<> callback);
    template <class C>
    static void isParseEnd(C* owner, void (C::*method)()) {
        isParseEnd(engine::Subscriber<>{engine::SubscriberId::of(owner, method), [owner, method] { (owner->*method)(); }});
    }
    // When both files are loaded: marks the reader initialised and raises Init. Otherwise nothing.
    static void EndInit();

    // Snapshots of the records; none while their file is not loaded.
    static std::optional<VoBuildParams> GetVoBuildParams();
    static std::optional<VoProjectInfo> GetVoProjectInfo();

    // Whether some entry equals `element` exactly; a none element is in no list.
    static bool entryInList(const std::optional<std::string>& element, const std::vector<std::string>& list);

    // The parse steps, on the text of one file: check, fill the record, log the closing line.
    static void ParseBuildParams(const std::string& text);
    static void ParseProjectInfo(const std::string& text);

    // Back to the state before any reading: records empty, flags false, no instance, Init kept.
    // For tools and tests that read configurations more than once in one process.
    static void ResetClassState();

    static void Register(engine::Registry& registry);

    void onStart() override;
    void onDestroyed() override;

private:
    enum class File { BuildParams, ProjectInfo };

    static engine::Routine ReadFile(File file);
    static void ReportError(const std::string& message, File file);
    static const VoLogging::VoLogger& voLogger();

    static inline bool projectInfoError = false;
    static inline bool buildParamsError = false;
    static inline bool isInit = false;
};

}  // namespace VoConfigsParser
