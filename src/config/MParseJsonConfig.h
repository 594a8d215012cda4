#pragma once
// The game template's own reader of vo_builds.txt and vo_project.txt, beside the kit's reader
// (VoParseJsonConfig.h). It fills MBuildParams and MProjectInfo and reports the end of each file
// separately; it takes no part in start-up. It checks the same keys with the same messages, with
// these differences: lines go to the engine's log without a prefix, "build_type" is not read, and
// "banner_position" x and y and "orientation" need only be non-empty texts.
//
//   MParseJsonConfig::ParseConfigFile(TypeJson::BuildParams, this, &Shop::HandleParams);
//
// A callback receives false (no error); a file with errors calls nothing back. A file that cannot
// be read ends the reading routine with an unhandled failure, which the engine logs.

#include "config/VoConfigRecords.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

#include <optional>
#include <string>

namespace engine {
class Registry;
}

class MBuildParams {
public:
    static inline std::optional<std::string> bundle;
    static inline std::optional<std::string> innerID;
    static inline std::optional<std::string> platform;
    static inline std::optional<VoConfigsParser::TextList> language;
    static inline std::optional<std::string> payment;
    static inline bool unlock = false;
    static inline bool hasBanner = false;
    static inline bool _loaded = false;
};

class MProjectInfo {
public:
    static inline std::optional<VoConfigsParser::TextList> availableLanguages;
    static inline std::optional<VoConfigsParser::TextList> resolutions;
    static inline std::optional<std::string> bannerMethod;
    static inline VoConfigsParser::banPos bannerPosition;
    static inline std::optional<std::string> orientation;
    static inline bool _loaded = false;
};

enum class TypeJson { ProjectInfo = 0, BuildParams = 1 };

// A callback told of the end of one file; parserError is always false.
using ParserDelegate = engine::CallbackList<bool>;

class MParseJsonConfig : public engine::Component {
public:
    static constexpr const char* VERSION = "1.0.3";

    // Editor-set: log accepted values and the success lines.
    bool printDebug = false;

    static inline bool projectInfoError = false;
    static inline bool buildParamsError = false;
    // True while a file is being read; false once a non-empty callback list for it has run.
    static inline bool parsingBuildParams = false;
    static inline bool parsingProjectInfo = false;
    // The first reader that started.
    static inline MParseJsonConfig* instance = nullptr;

    // This reader's end-of-file callbacks.
    ParserDelegate ProjectInfoParsed;
    ParserDelegate BuildParamsParsed;

    // Calls back at once when the file is loaded; otherwise subscribes the callback to the
    // class-wide list of that file and starts a new reader on a new object.
    static void ParseConfigFile(TypeJson type, engine::Subscriber<bool> CallBack);
    template <class C>
    static void ParseConfigFile(TypeJson type, C* owner, void (C::*method)(bool)) {
        ParseConfigFile(type, engine::Subscriber<bool>{engine::SubscriberId::of(owner, method),
                                                       [owner, method](bool e) { (owner->*method)(e); }});
    }
    // The class-wide end-of-file callbacks that ParseConfigFile fills; shared by every reader.
    static inline ParserDelegate onProjectInfoParsed;
    static inline ParserDelegate onBuildParamsParsed;

    // The parse steps of this reader on the text of one file.
    void ParseBuildParams(const std::string& text);
    void ParseProjectInfo(const std::string& text);

    static void Register(engine::Registry& registry);

    void onStart() override;
    void onDestroyed() override;

private:
    engine::Routine ReadFile(TypeJson type);
    static void ReportError(const std::string& message, bool& errorFlag);
    void trace(const std::string& line) const;
};
