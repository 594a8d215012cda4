/*
 * Reads the build's two configuration files at start-up into the class-wide records and tells
 * waiting callers once both are good. One instance runs a routine per file; each fetches the text,
 * parses it under strict rules and finishes in EndInit, which lets callers through only when both
 * records are marked loaded. Read and parse failures are gathered into one exception pointer and
 * reported in one place, and every reported error flags its file and asks the application to quit.
 * Callers wait through isParseEnd and then take copies with the two getters.
 */
#include "config/VoParseJsonConfig.h"

#include "config/ConfigChecker.h"
#include "config/WebText.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

#include <exception>

namespace VoConfigsParser {

namespace {

// The empty text (what a failed web request gives) reads as a document without any key.
engine::json::Value parseDocument(const std::string& text) {
    if (text.empty()) return engine::json::Value();
    return engine::json::parse(text);
}

// The failure's message; a text that is not JSON is named by its path and the place of the fault.
std::string failureMessage(std::exception_ptr failure, const std::string& path) {
    try {
        std::rethrow_exception(failure);
    } catch (const engine::json::ParseError& e) {
        return path + ": line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

const VoLogging::VoLogger& VoParseJsonConfig::voLogger() {
    // Built on the first call and shared from then on, so static methods can log without an
    // instance.
    static const VoLogging::VoLogger logger = VoLogging::VoLogger::GetInstance("VoConfigParser: ");
    return logger;
}

void VoParseJsonConfig::onStart() {
    // A second reader removes its whole object, not just this component, and returns before
    // starting a routine, so the files are not read twice.
    if (instance) {
        engine().destroy(object());
        return;
    }
    instance = this;
    engine().keepAcrossLoads(object());
    startRoutine(ReadFile(File::BuildParams));
    startRoutine(ReadFile(File::ProjectInfo));
}

void VoParseJsonConfig::onDestroyed() {
    // The duplicate destroyed in onStart also comes through here; the test keeps it from clearing
    // the pointer to the real reader.
    if (instance == this) instance = nullptr;
}

engine::Routine VoParseJsonConfig::ReadFile(File file) {
    const char* name = file == File::BuildParams ? BUILD_PARAMS_FILE : PROJECT_INFO_FILE;
    // The file is captured by value and the lambda lives in the routine's frame, so it is still
    // valid after the wait for a web request.
    auto parse = [file](const std::string& text) {
        if (file == File::BuildParams)
            ParseBuildParams(text);
        else
            ParseProjectInfo(text);
    };

    // Holds the first failure until the end. Once it is set, the remaining read steps are skipped,
    // and the report is written in one place for the direct and the web path.
    std::exception_ptr failure;
    std::string path;
    try {
        path = engine::resources().streamingAssetPath(name);
    } catch (...) {
        failure = std::current_exception();
    }

    // A web address is fetched across frames; a folder, a file:// folder and a folder inside an
    // archive (jar:file://...!/assets) are read at once, and what is missing there is reported as
    // a missing file is.
    if (!failure && engine::resources().streamingAssetsNeedsWebRequest()) {
        // The routine keeps its own share of the request, because the texts are read from it after
        // the wait.
        std::shared_ptr<WebText> request = WebText::start(path);
        co_await engine::waitFor(request);
        // No response is a read failure naming the address, as a missing file is; a body is parsed
        // under the same guard as a file's text, so a document that cannot be read is reported
        // the same way on both paths.
        if (const std::string why = request->failureText(); !why.empty()) {
            ReportError("Problem reading file! Message: " + why, file);
            (file == File::BuildParams ? VoBuildParamsInside::_loaded : VoProjectInfoInside::_loaded) = false;
            // With this file's mark just set to false, the call returns without telling anyone; it
            // keeps the rule that every ending of the routine goes through EndInit.
            EndInit();
            co_return;
        }
        try {
            // An error in a key does not throw; it is reported inside the parse step. What arrives
            // in the handler is a text that is not JSON or a "build_params" without a first
            // element.
            parse(request->text());
        } catch (...) {
            failure = std::current_exception();
        }
    } else if (!failure) {
        try {
            parse(engine::resources().readStreamingText(name));
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // If finding the path itself failed, path is still empty and the bare file name stands in for
    // it in the message.
    if (failure)
        ReportError("Problem reading file! Message: " + failureMessage(failure, path.empty() ? name : WebText::shownAddress(path)), file);
    // Called after success and failure alike, since neither routine knows whether it is the last
    // to finish.
    EndInit();
}

// Returns to the caller after asking to quit, so the remaining keys are still checked and one run
// can list several errors. It is given the file, not a flag, and picks the flag itself.
void VoParseJsonConfig::ReportError(const std::string& message, File file) {
    voLogger().LogError(message);
    (file == File::BuildParams ? buildParamsError : projectInfoError) = true;
    engine::device().quit(EXIT_STATUS_CONFIG_ERROR);
}

void VoParseJsonConfig::ParseBuildParams(const std::string& text) {
    // Cleared first because the flag is static and alone decides the loaded mark at the end.
    buildParamsError = false;
    // Everything found below points into this document, so it must live until the values have been
    // copied out.
    const engine::json::Value root = parseDocument(text);
    const engine::json::Value* buildParams = root.find("build_params");
    if (!buildParams) {
        ReportError("build_params field not found!", File::BuildParams);
    } else {
        if (printDebug) voLogger().Log("vo_builds.txt parse:");
        // A throw here skips the rest of the method, including the loaded mark, and is turned into
        // a read failure by ReadFile.
        const engine::json::Value& params = ConfigChecker::firstBuildParams(*buildParams);
        // With printDebug off the trace sink is empty, which the checker takes as a sign to skip
        // tracing.
        ConfigChecker checker({.error = [](const std::string& m) { ReportError(m, File::BuildParams); },
                               .trace = printDebug ? ConfigChecker::Sink([](const std::string& m) { voLogger().Log(m); })
                                                   : ConfigChecker::Sink()});
        BuildValues v = checker.checkBuildParams(params, ConfigChecker::Strict);
        using R = VoBuildParamsInside;
        // Only accepted values overwrite a field. A file with one bad key still fills the others,
        // so readers must go by _loaded and not by a filled field.
        if (v.language) R::language = std::move(v.language);
        if (v.bundle) R::bundle = std::move(v.bundle);
        if (v.innerID) R::innerID = std::move(v.innerID);
        if (v.platform) R::platform = std::move(v.platform);
        if (v.payment) R::payment = std::move(v.payment);
        if (v.unlock) R::unlock = *v.unlock;
        if (v.hasBanner) R::hasBanner = *v.hasBanner;
        if (v.build_type) R::build_type = std::move(v.build_type);
    }
    if (buildParamsError) {
        voLogger().LogError("MBuildParams parsing was finished with error(s)!");
        VoBuildParamsInside::_loaded = false;
    } else {
        if (printDebug) voLogger().Log("MBuildParams was parsed successfully!");
        // Marked after all fields are in place, and before ReadFile calls EndInit, which tests
        // this mark.
        VoBuildParamsInside::_loaded = true;
    }
}

void VoParseJsonConfig::ParseProjectInfo(const std::string& text) {
    projectInfoError = false;
    const engine::json::Value root = parseDocument(text);
    // Unlike "build_params", this value is used directly and not as an array; one that is not an
    // object holds no key for the checker.
    const engine::json::Value* info = root.find("project_info");
    if (!info) {
        ReportError("project_info field not found!", File::ProjectInfo);
    } else {
        if (printDebug) voLogger().Log("vo_project.txt parse:");
        ConfigChecker checker({.error = [](const std::string& m) { ReportError(m, File::ProjectInfo); },
                               .trace = printDebug ? ConfigChecker::Sink([](const std::string& m) { voLogger().Log(m); })
                                                   : ConfigChecker::Sink()});
        ProjectValues v = checker.checkProjectInfo(*info, ConfigChecker::Strict);
        using R = VoProjectInfoInside;
        if (v.availableLanguages) R::availableLanguages = std::move(v.availableLanguages);
        if (v.bannerMethod) R::bannerMethod = std::move(v.bannerMethod);
        // The coordinates are copied one by one, so an accepted x is kept even if y is rejected.
        if (v.bannerPositionX) R::bannerPosition.x = std::move(v.bannerPositionX);
        if (v.bannerPositionY) R::bannerPosition.y = std::move(v.bannerPositionY);
        if (v.orientation) R::orientation = std::move(v.orientation);
        if (v.resolutions) R::resolutions = std::move(v.resolutions);
    }
    if (projectInfoError) {
        voLogger().LogError("MProjectInfo parsing was finished with error(s)!");
        VoProjectInfoInside::_loaded = false;
    } else {
        if (printDebug) voLogger().Log("MProjectInfo was parsed successfully!");
        VoProjectInfoInside::_loaded = true;
    }
}

// A late caller is called back within this call and is not subscribed; an early one waits for
// EndInit. If either file fails to load, the early one is not called.
void VoParseJsonConfig::isParseEnd(engine::Subscriber<> callback) {
    if (isInit) {
        callback.call();
        return;
    }
    Init.subscribe(std::move(callback));
}

void VoParseJsonConfig::EndInit() {
    // Starting from cleared records, the first file to finish returns here because the other is
    // not loaded yet; the second passes and raises the callbacks.
    if (!VoBuildParamsInside::_loaded || !VoProjectInfoInside::_loaded) return;
    // Set before the raise, so a callback that itself calls isParseEnd is answered at once and not
    // added to the list being run.
    isInit = true;
    if (Init.hasSubscribers()) Init.raise();
}

// Gives none until the file is loaded without errors. In the copy a list that was never filled
// becomes an empty list, so callers can loop over it without a test.
std::optional<VoBuildParams> VoParseJsonConfig::GetVoBuildParams() {
    using R = VoBuildParamsInside;
    if (!R::_loaded) return std::nullopt;
    // The values are matched to VoBuildParams by position. Several neighbours share a type, such
    // as bundle and innerID, so a changed order would compile and silently swap them.
    return VoBuildParams{R::bundle,  R::innerID, R::platform,   R::language.value_or(TextList{}),
                         R::payment, R::unlock,  R::hasBanner, R::build_type,
                         R::_loaded};
}

std::optional<VoProjectInfo> VoParseJsonConfig::GetVoProjectInfo() {
    using R = VoProjectInfoInside;
    if (!R::_loaded) return std::nullopt;
    // Positional as well: availableLanguages and resolutions have the same type and must stay in
    // this order.
    return VoProjectInfo{R::availableLanguages.value_or(TextList{}), R::resolutions.value_or(TextList{}),
                         R::bannerMethod, R::bannerPosition, R::orientation, R::_loaded};
}

// The comparison is exact, including case: "Web" does not match "web". A missing element matches
// nothing, and an empty list gives false.
bool VoParseJsonConfig::entryInList(const std::optional<std::string>& element, const std::vector<std::string>& list) {
    try {
        if (!element) return false;
        for (const std::string& entry : list)
            if (entry == *element) return true;
        return false;
    } catch (const std::exception& e) {
        voLogger().Log(std::string("Error entryInList. Message: ") + e.what());
        return false;
    }
}

// Static state outlives the objects, so it has to be put back by hand for a fresh start; a new
// static field in the records needs a line here too.
void VoParseJsonConfig::ResetClassState() {
    VoBuildParamsInside::bundle.reset();
    VoBuildParamsInside::innerID.reset();
    VoBuildParamsInside::platform.reset();
    VoBuildParamsInside::language.reset();
    VoBuildParamsInside::payment.reset();
    VoBuildParamsInside::unlock = false;
    VoBuildParamsInside::hasBanner = false;
    VoBuildParamsInside::build_type.reset();
    VoBuildParamsInside::_loaded = false;
    VoProjectInfoInside::availableLanguages.reset();
    VoProjectInfoInside::resolutions.reset();
    VoProjectInfoInside::bannerMethod.reset();
    VoProjectInfoInside::bannerPosition = banPos{};
    VoProjectInfoInside::orientation.reset();
    VoProjectInfoInside::_loaded = false;
    printDebug = false;
    // With no instance recorded, the next reader to start is not treated as a duplicate and reads
    // the files again.
    instance = nullptr;
    projectInfoError = false;
    buildParamsError = false;
    // From here isParseEnd stores callbacks again until both files have been loaded anew.
    isInit = false;
}

void VoParseJsonConfig::Register(engine::Registry& registry) { registry.add<VoParseJsonConfig>("VoParseJsonConfig", "Reads the build's two configuration files at start-up"); }

}  // namespace VoConfigsParser
