/*
 * Runs the game's loading path once and judges the state it leaves behind. The arguments are
 * checked first; then device and resources are installed, the configuration is read, the localizer
 * is reset and Init runs, with a log sink listening during the loading. The report is built from
 * the captured log entries, the languages Localizator enabled and its string table. Configuration
 * and localizer state are static, so each run clears both before filling them again.
 */
#include "localization/LocalizationCheck.h"

#include "config/VoConfigRecords.h"
#include "config/VoParseJsonConfig.h"
#include "localization/Localizator.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Localization {

namespace {

// Reads the two configuration files with the game's own reader, on a headless engine, as the
// boot scene does: the reader reads a folder's files inside its start step.
void loadConfiguration(const std::string& contentDir) {
    // The parsed values are static and outlive the headless engine, so those of an earlier run are
    // dropped before reading.
    VoConfigsParser::VoParseJsonConfig::ResetClassState();
    engine::Engine headless(engine::EngineOptions{.contentDir = contentDir});
    engine::Object& parser = headless.createObject(VoConfigsParser::VoParseJsonConfig::OBJECT_NAME);
    parser.addComponent<VoConfigsParser::VoParseJsonConfig>();
    headless.runFrame();
    headless.shutdown();
}

// The localizer as before any Init of this process.
void resetLocalizator() {
    Localizator::DebugLanguage = Language::Afrikaans;
    // Left true by an earlier run, this flag would make SetLanguages skip its English fallback and
    // keep that run's language.
    Localizator::DefLangLoaded = false;
    Localizator::languages.clear();
    Localizator::defaultLanguage = Language::English;
    Localizator::InitStringsHard();
    Localizator::isInited = false;
    Localizator::languageTags.clear();
}

std::string tokenList(const std::optional<Localizator::TokenList>& tokens) {
    if (!tokens || tokens->empty()) return "none";
    std::string out;
    // Each token adds at least its quotes or the word null, so an empty out means the first token,
    // which needs no comma.
    for (const auto& token : *tokens) out += (out.empty() ? "" : ", ") + (token ? "\"" + *token + "\"" : "null");
    return out;
}

// Why no build language is usable, with both token lists so that the translator sees the mismatch.
std::string noUsableLanguage() {
    return "no usable language: the build enables " + tokenList(VoConfigsParser::VoBuildParamsInside::language) +
           ", the project offers " + tokenList(VoConfigsParser::VoProjectInfoInside::availableLanguages) +
           "; a build language must be offered by the project and be one of the language tokens";
}

engine::json::Value stringTable() {
    // The string table has no fixed order; sorting the keys gives the same report for the same
    // content.
    std::vector<std::string> keys;
    keys.reserve(Localizator::strings.size());
    for (const auto& [key, texts] : Localizator::strings) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    engine::json::Value table = engine::json::Value::object();
    for (const std::string& key : keys) {
        engine::json::Value texts = engine::json::Value::object();
        for (const auto& [language, text] : Localizator::strings.at(key)) texts.set(std::string(LanguageName(language)), text);
        table.set(key, std::move(texts));
    }
    return table;
}

}  // namespace

int runLocalizationCheck(const std::string& contentDir, const std::string& language, std::ostream& out,
                         std::ostream& err) {
    // A status of 2 is returned before the shared device and resources are replaced, and with
    // nothing written to out.
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDir, ec)) {
        err << "no content folder at \"" << contentDir << "\"\n";
        return 2;
    }
    auto device = std::make_shared<engine::Device>();
    if (!language.empty()) {
        if (!engine::isLanguageName(language)) {
            err << "\"" << language << "\" is not a language name (for example English, Russian, ChineseSimplified)\n";
            return 2;
        }
        device->setLanguage(language);
    }
    engine::setDevice(device);
    engine::setResources(std::make_shared<engine::Resources>(contentDir));

    auto sink = std::make_shared<engine::MemoryLogSink>();
    engine::log::addSink(sink);
    loadConfiguration(contentDir);
    const bool configured = VoConfigsParser::VoBuildParamsInside::_loaded && VoConfigsParser::VoProjectInfoInside::_loaded;
    resetLocalizator();
    Localizator::Init();
    engine::log::removeSink(sink);

    engine::json::Value report = engine::json::Value::object();
    report.set("language", std::string(LanguageName(Localizator::defaultLanguage)));
    engine::json::Value enabled = engine::json::Value::array();
    std::vector<Language> distinct;
    for (const Language l : Localizator::languages) {
        enabled.push(std::string(LanguageName(l)));
        // Two build tokens may convert to the same language; without this list its missing texts
        // would be reported twice.
        if (std::find(distinct.begin(), distinct.end(), l) == distinct.end()) distinct.push_back(l);
    }
    report.set("languages", std::move(enabled));

    engine::json::Value errors = engine::json::Value::array();
    engine::json::Value warnings = engine::json::Value::array();
    for (const engine::LogEntry& entry : sink->entries()) {
        if (entry.type == engine::LogType::Warning) {
            warnings.push(entry.message);
            err << "warning: " << entry.message << "\n";
        } else if (entry.type != engine::LogType::Log) {
            // Whatever is neither a plain log line nor a warning counts as an error and so leads
            // to status 1.
            errors.push(entry.message);
            err << "error: " << entry.message << "\n";
        }
    }
    // The game would speak no language of the build: every text is the not-found text.
    if (configured && distinct.empty()) {
        // A failed configuration already gives status 1, so this reason is kept for the case where
        // both files loaded.
        const std::string why = noUsableLanguage();
        errors.push(why);
        err << "error: " << why << "\n";
    }

    engine::json::Value missing = engine::json::Value::array();
    const engine::json::Value table = stringTable();
    for (const auto& [key, texts] : table.members()) {
        for (const Language l : distinct) {
            // Asks for this exact language, unlike GetString, which would fall back to English: a
            // key with just an English text is listed as missing when Russian is enabled.
            if (Localizator::HasString(key, l)) continue;
            engine::json::Value entry = engine::json::Value::object();
            entry.set("key", key);
            entry.set("language", std::string(LanguageName(l)));
            missing.push(std::move(entry));
            err << "missing: \"" << key << "\" has no " << LanguageName(l) << " text\n";
        }
    }

    // Taken before the arrays are moved into the report. Warnings do not affect the status.
    const bool clean = configured && errors.size() == 0 && missing.size() == 0;
    report.set("errors", std::move(errors));
    report.set("warnings", std::move(warnings));
    report.set("missing", std::move(missing));
    report.set("strings", table);
    out << engine::json::write(report, 2) << "\n";
    return clean ? 0 : 1;
}

}  // namespace Localization
