/*
 * Turns one parsed JSON value into a set of optional fields, one lookup per key, for both
 * configuration readers. Each lookup goes through member and then checks the kind of the value. A
 * failed check sends a message to the error sink and the walk moves on to the next key, so one
 * pass can report several faults. The labels use the MBuildParams and MProjectInfo names whichever
 * reader asked.
 */
#include "config/ConfigChecker.h"

#include "config/VoParseJsonConfig.h"
#include "platform/log/Log.h"

namespace VoConfigsParser {

using engine::json::Value;

namespace {

// Null stands for a missing key and also for a holder that is not an object, so the checks below
// report either case as "Not found!".
const Value* member(const Value& object, const char* key) { return object.isObject() ? object.find(key) : nullptr; }

}  // namespace

const Value& ConfigChecker::firstBuildParams(const Value& buildParams) {
    // The kind is tested before the elements are looked at. The reference returned points into the
    // caller's document, which must outlive it.
    if (!buildParams.isArray() || buildParams.items().empty())
        throw engine::Exception("build_params is not an array with at least one element");
    return buildParams.items().front();
}

BuildValues ConfigChecker::checkBuildParams(const Value& params, Rules rules) const {
    BuildValues v;
    v.language = list(params, "language", "MBuildParams.language", true);
    v.bundle = text(params, "bundle", "MBuildParams.bundle");
    v.innerID = text(params, "innerID", "MBuildParams.innerID");
    v.platform = text(params, "platform", "MBuildParams.platform");
    v.payment = text(params, "payment", "MBuildParams.payment");
    v.unlock = flag(params, "unlock", "MBuildParams.unlock");
    v.hasBanner = flag(params, "has_banner", "MBuildParams.hasBanner");
    // A Lenient pass leaves build_type absent without an error. When params is not an object, a
    // Strict pass therefore reports eight errors and a Lenient pass seven.
    if (rules == Rules::Strict)
        v.build_type = listedText(params, "build_type", "MBuildParams.build_type",
                                  VoParseJsonConfig::validValuesBuildType, rules);
    return v;
}

ProjectValues ConfigChecker::checkProjectInfo(const Value& info, Rules rules) const {
    ProjectValues v;
    v.availableLanguages = list(info, "available_languages", "MProjectInfo.availableLanguages", false);
    v.bannerMethod = text(info, "banner_method", "MProjectInfo.bannerMethod");
    // A missing banner_position gives one error for the pair. One that is present but not an
    // object gives two, for x and for y, because member finds no key in it.
    if (const Value* position = member(info, "banner_position")) {
        v.bannerPositionX = listedText(*position, "x", "MProjectInfo.bannerPosition.x",
                                       VoParseJsonConfig::validValuesBannerPositionX, rules);
        v.bannerPositionY = listedText(*position, "y", "MProjectInfo.bannerPosition.y",
                                       VoParseJsonConfig::validValuesBannerPositionY, rules);
    } else {
        out_.error("MProjectInfo.bannerPosition = Not found!");
    }
    v.orientation = listedText(info, "orientation", "MProjectInfo.orientation",
                               VoParseJsonConfig::validValuesOrientation, rules);
    v.resolutions = list(info, "resolutions", "MProjectInfo.resolutions", false);
    return v;
}

// An array of texts; an element that is not a string gives a missing entry.
std::optional<TextList> ConfigChecker::list(const Value& object, const char* key, const std::string& label,
                                            bool emptyGivesOneMissing) const {
    const Value* value = member(object, key);
    if (!value) {
        out_.error(label + " = Not found!");
        return std::nullopt;
    }
    if (!value->isArray()) {
        out_.error(label + " = Incorrect input type!");
        return std::nullopt;
    }
    TextList entries;
    for (const Value& item : value->items())
        entries.push_back(item.isString() ? std::optional<std::string>(item.asString()) : std::nullopt);
    // An empty language array becomes one missing entry, traced as "MBuildParams.language[0] = ",
    // while an empty available_languages stays an empty list with no trace line. An array ["en",
    // 5] gives two entries, the second missing, and no error.
    if (entries.empty() && emptyGivesOneMissing) entries.emplace_back(std::nullopt);
    for (std::size_t i = 0; i < entries.size(); ++i)
        trace(label + "[" + std::to_string(i) + "] = " + entries[i].value_or(""));
    return entries;
}

std::optional<std::string> ConfigChecker::text(const Value& object, const char* key, const std::string& label) const {
    const Value* value = member(object, key);
    if (!value) {
        out_.error(label + " = Not found!");
        return std::nullopt;
    }
    if (!value->isString()) {
        out_.error(label + " = Incorrect input type!");
        return std::nullopt;
    }
    const std::string& s = value->asString();
    if (s.empty())
        out_.error(label + " = Empty field!");
    else
        trace(label + " = " + s);
    return s;
}

// Strict: the text must be one of `allowed` ("no valid value!" also for an empty text).
// Lenient: it need only be non-empty.
std::optional<std::string> ConfigChecker::listedText(const Value& object, const char* key, const std::string& label,
                                                     const std::vector<std::string>& allowed, Rules rules) const {
    if (rules == Rules::Lenient) return text(object, key, label);
    const Value* value = member(object, key);
    if (!value) {
        out_.error(label + " = Not found!");
        return std::nullopt;
    }
    if (!value->isString()) {
        out_.error(label + " = Incorrect input type!");
        return std::nullopt;
    }
    const std::string& s = value->asString();
    // The separate test for empty makes an empty text fail even if the allowed list held an empty
    // entry. The text is returned after the error all the same; the reader's error flag is what
    // keeps the record from being marked loaded.
    if (s.empty() || !VoParseJsonConfig::entryInList(s, allowed))
        out_.error(label + " = no valid value!");
    else
        trace(label + " = " + s);
    return s;
}

std::optional<bool> ConfigChecker::flag(const Value& object, const char* key, const std::string& label) const {
    const Value* value = member(object, key);
    if (!value) {
        out_.error(label + " = Not found!");
        return std::nullopt;
    }
    // Only a JSON boolean passes; the text "true" or the number 1 is an incorrect type.
    if (!value->isBool()) {
        out_.error(label + " = Incorrect input type!");
        return std::nullopt;
    }
    trace(label + " = " + (value->asBool() ? "True" : "False"));
    return value->asBool();
}

}  // namespace VoConfigsParser
