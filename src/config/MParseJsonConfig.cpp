/*
 * Reads the two configuration files into MBuildParams and MProjectInfo, each in its own routine,
 * and calls back per file. ParseConfigFile puts the callback in a class-wide list and creates a
 * reader; the first reader to start does the reading for everyone. ReadFile gets the text from a
 * web request or directly and hands it to the matching parse step, which checks it, copies the
 * accepted values and raises the callbacks only if no error was flagged. The records, error flags
 * and class-wide lists are static, so they outlive any single reader.
 */
#include "config/MParseJsonConfig.h"

#include "config/ConfigChecker.h"
#include "config/VoParseJsonConfig.h"
#include "config/WebText.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

using VoConfigsParser::ConfigChecker;

namespace {

// An empty text becomes a default value, in which the caller's key lookup finds nothing, so it is
// reported as a missing field and not as a syntax error.
engine::json::Value parseDocument(const std::string& text) {
    if (text.empty()) return engine::json::Value();
    return engine::json::parse(text);
}

}  // namespace

// A file already loaded is answered within this call and creates no object. Otherwise the callback
// is subscribed before the reader is created, so that it is in the list by the time the reader
// raises it.
void MParseJsonConfig::ParseConfigFile(TypeJson type, engine::Subscriber<bool> CallBack) {
    switch (type) {
        case TypeJson::ProjectInfo:
            if (MProjectInfo::_loaded) {
                CallBack.call(false);
                return;
            }
            onProjectInfoParsed.subscribe(std::move(CallBack));
            break;
        case TypeJson::BuildParams:
            if (MBuildParams::_loaded) {
                CallBack.call(false);
                return;
            }
            onBuildParamsParsed.subscribe(std::move(CallBack));
            break;
        default:
            // An unlisted type is dropped: the callback is neither stored nor called, and no
            // reader is created.
            return;
    }
    engine::Engine::current().createObject().addComponent<MParseJsonConfig>();
}

void MParseJsonConfig::onStart() {
    // A later reader stays idle. Its caller's callback is in the class-wide list, which the first
    // reader raises.
    if (instance) return;
    instance = this;
    // The reading can span several frames, so the object has to survive a scene change in between.
    engine().keepAcrossLoads(object());
    startRoutine(ReadFile(TypeJson::BuildParams));
    startRoutine(ReadFile(TypeJson::ProjectInfo));
}

void MParseJsonConfig::onDestroyed() {
    // Only the active reader clears the pointer; destroying an idle one must not make room for a
    // second reading.
    if (instance == this) instance = nullptr;
}

// A file that cannot be read throws out of the routine, which ends it; the engine logs the failure.
engine::Routine MParseJsonConfig::ReadFile(TypeJson type) {
    const bool build = type == TypeJson::BuildParams;
    (build ? parsingBuildParams : parsingProjectInfo) = true;
    // The bare name serves the direct read below, while the full path is needed only as the
    // address of a web request.
    const char* name = build ? "vo_builds.txt" : "vo_project.txt";
    const std::string path = engine::resources().streamingAssetPath(name);
    std::string text;
    if (engine::resources().streamingAssetsNeedsWebRequest()) {
        std::shared_ptr<VoConfigsParser::WebText> request = VoConfigsParser::WebText::start(path);
        co_await engine::waitFor(request);
        // No response: the error names the address rather than a key the empty text lacks.
        if (const std::string why = request->failureText(); !why.empty()) {
            ReportError("Problem reading file! Message: " + why, build ? buildParamsError : projectInfoError);
            (build ? MBuildParams::_loaded : MProjectInfo::_loaded) = false;
            // Leaves before the parse step, so one failed request is not reported a second time as
            // a missing key.
            co_return;
        }
        text = request->text();
    } else {
        text = engine::resources().readStreamingText(name);
    }
    if (build)
        ParseBuildParams(text);
    else
        ParseProjectInfo(text);
}

// Reporting does not stop the caller: the check goes on, so one pass can log several errors, each
// asking to quit again. The flag comes in by reference because each file has its own.
void MParseJsonConfig::ReportError(const std::string& message, bool& errorFlag) {
    engine::log::error(message);
    errorFlag = true;
    engine::device().quit(VoConfigsParser::VoParseJsonConfig::EXIT_STATUS_CONFIG_ERROR);
}

void MParseJsonConfig::trace(const std::string& line) const {
    if (printDebug) engine::log::info(line);
}

void MParseJsonConfig::ParseBuildParams(const std::string& text) {
    // The flag is static and may be left over from an earlier parse; it is cleared first because
    // the outcome below depends on it alone.
    buildParamsError = false;
    // The root must stay in scope for the whole method, since the pointers and references taken
    // below lead into it.
    const engine::json::Value root = parseDocument(text);
    const engine::json::Value* buildParams = root.find("build_params");
    if (!buildParams) {
        ReportError("build_params field not found!", buildParamsError);
    } else {
        trace("vo_builds.txt parse:");
        // Throws for anything but a non-empty array. That leaves this method and the routine
        // before any field or the loaded mark is written.
        const engine::json::Value& params = ConfigChecker::firstBuildParams(*buildParams);
        ConfigChecker checker({.error = [](const std::string& m) { ReportError(m, buildParamsError); },
                               .trace = printDebug ? ConfigChecker::Sink([](const std::string& m) { engine::log::info(m); })
                                                   : ConfigChecker::Sink()});
        VoConfigsParser::BuildValues v = checker.checkBuildParams(params, ConfigChecker::Lenient);
        // A value the checker did not accept leaves the field as it was. Fields are copied even
        // when another key failed, so a filled field does not prove a good file; _loaded does.
        if (v.language) MBuildParams::language = std::move(v.language);
        if (v.bundle) MBuildParams::bundle = std::move(v.bundle);
        if (v.innerID) MBuildParams::innerID = std::move(v.innerID);
        if (v.platform) MBuildParams::platform = std::move(v.platform);
        if (v.payment) MBuildParams::payment = std::move(v.payment);
        if (v.unlock) MBuildParams::unlock = *v.unlock;
        if (v.hasBanner) MBuildParams::hasBanner = *v.hasBanner;
    }
    if (buildParamsError) {
        engine::log::error("MBuildParams parsing was finished with error(s)!");
        MBuildParams::_loaded = false;
        return;
    }
    trace("MBuildParams was parsed successfully!");
    // Set before the callbacks run, so one that asks for this file again through ParseConfigFile
    // is answered at once.
    MBuildParams::_loaded = true;
    if (BuildParamsParsed.hasSubscribers()) {
        // This reader's own list runs before the class-wide one. The parsing flag drops after the
        // first non-empty list, so callbacks in that list still see it as true.
        BuildParamsParsed.raise(false);
        parsingBuildParams = false;
    }
    if (onBuildParamsParsed.hasSubscribers()) {
        onBuildParamsParsed.raise(false);
        parsingBuildParams = false;
    }
}

void MParseJsonConfig::ParseProjectInfo(const std::string& text) {
    projectInfoError = false;
    const engine::json::Value root = parseDocument(text);
    const engine::json::Value* info = root.find("project_info");
    if (!info) {
        ReportError("project_info field not found!", projectInfoError);
    } else {
        trace("vo_project.txt parse:");
        ConfigChecker checker({.error = [](const std::string& m) { ReportError(m, projectInfoError); },
                               .trace = printDebug ? ConfigChecker::Sink([](const std::string& m) { engine::log::info(m); })
                                                   : ConfigChecker::Sink()});
        VoConfigsParser::ProjectValues v = checker.checkProjectInfo(*info, ConfigChecker::Lenient);
        if (v.availableLanguages) MProjectInfo::availableLanguages = std::move(v.availableLanguages);
        if (v.bannerMethod) MProjectInfo::bannerMethod = std::move(v.bannerMethod);
        // The two coordinates are accepted separately, so one may be filled while the other is
        // still none.
        if (v.bannerPositionX) MProjectInfo::bannerPosition.x = std::move(v.bannerPositionX);
        if (v.bannerPositionY) MProjectInfo::bannerPosition.y = std::move(v.bannerPositionY);
        if (v.orientation) MProjectInfo::orientation = std::move(v.orientation);
        if (v.resolutions) MProjectInfo::resolutions = std::move(v.resolutions);
    }
    // Any reported error ends here without a callback, so a waiting caller learns of it only
    // through projectInfoError and _loaded.
    if (projectInfoError) {
        engine::log::error("MProjectInfo parsing was finished with error(s)!");
        MProjectInfo::_loaded = false;
        return;
    }
    // The project-info callbacks run before the record is marked loaded.
    if (ProjectInfoParsed.hasSubscribers()) {
        ProjectInfoParsed.raise(false);
        parsingProjectInfo = false;
    }
    if (onProjectInfoParsed.hasSubscribers()) {
        onProjectInfoParsed.raise(false);
        parsingProjectInfo = false;
    }
    trace("MProjectInfo was parsed successfully!");
    MProjectInfo::_loaded = true;
}

void MParseJsonConfig::Register(engine::Registry& registry) {
    registry.add<MParseJsonConfig>("MParseJsonConfig", "Reads the menu-side configuration").field("printDebug", &MParseJsonConfig::printDebug, "Log what the menu-side configuration reader reads");
}
