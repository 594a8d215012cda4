#pragma once
// The key checks shared by the two configuration readers (VoParseJsonConfig and MParseJsonConfig).
//
// A checker walks one parsed file in key order, reports every failed check through `error` (the
// readers log it, set their error flag and ask the application to quit) and every accepted value
// through `trace` when the reader prints debug lines. What it found comes back as a set of values;
// a value is present when the file gave that key the right kind, so a reader copies exactly the
// fields that the file filled (an empty or unlisted text is present: it is kept after its error).
//
//   ConfigChecker checker({.error = report, .trace = printDebug ? trace : nullptr});
//   BuildValues values = checker.checkBuildParams(firstElement, ConfigChecker::Strict);

#include "config/VoConfigRecords.h"
#include "platform/json/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace VoConfigsParser {

struct BuildValues {
    std::optional<TextList> language;
    std::optional<std::string> bundle;
    std::optional<std::string> innerID;
    std::optional<std::string> platform;
    std::optional<std::string> payment;
    std::optional<bool> unlock;
    std::optional<bool> hasBanner;
    std::optional<std::string> build_type;
};

struct ProjectValues {
    std::optional<TextList> availableLanguages;
    std::optional<std::string> bannerMethod;
    std::optional<std::string> bannerPositionX;
    std::optional<std::string> bannerPositionY;
    std::optional<std::string> orientation;
    std::optional<TextList> resolutions;
};

class ConfigChecker {
public:
    using Sink = std::function<void(const std::string& message)>;
    struct Output {
        Sink error;
        Sink trace;  // empty: accepted values are not traced
    };
    // Strict: the build reader of the kit, with "build_type" and the lists of allowed values.
    // Lenient: the menu-side reader, without "build_type"; listed keys need only be non-empty.
    enum class Rules { Strict, Lenient };
    static constexpr Rules Strict = Rules::Strict;
    static constexpr Rules Lenient = Rules::Lenient;

    explicit ConfigChecker(Output output) : out_(std::move(output)) {}

    // The first element of "build_params". A value that is not an object holds no key.
    BuildValues checkBuildParams(const engine::json::Value& params, Rules rules) const;
    // The value of "project_info". A value that is not an object holds no key.
    ProjectValues checkProjectInfo(const engine::json::Value& info, Rules rules) const;

    // The first element of "build_params"; throws engine::Exception when the value is not an
    // array with at least one element (the reader reports it as a read failure).
    static const engine::json::Value& firstBuildParams(const engine::json::Value& buildParams);

private:
    std::optional<TextList> list(const engine::json::Value& object, const char* key, const std::string& label,
                                 bool emptyGivesOneMissing) const;
    std::optional<std::string> text(const engine::json::Value& object, const char* key, const std::string& label) const;
    std::optional<std::string> listedText(const engine::json::Value& object, const char* key, const std::string& label,
                                          const std::vector<std::string>& allowed, Rules rules) const;
    std::optional<bool> flag(const engine::json::Value& object, const char* key, const std::string& label) const;
    void trace(const std::string& line) const {
        if (out_.trace) out_.trace(line);
    }

    Output out_;
};

}  // namespace VoConfigsParser
