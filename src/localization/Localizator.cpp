/*
 * Picks the language of the game, fills a string table from XML resources and answers text lookups
 * from it. Init drives the set-up: the SetLanguages overloads settle the default language, then
 * ImportStrings has the base file and the extensions parsed. The parsers report layout faults by
 * throwing, and ImportStrings turns them into a log line and an empty table. Lookups go through
 * GetString, which Localize also uses for bracketed keys. The state lives in static members
 * without a lock.
 */
#include "localization/Localizator.h"

#include "config/VoConfigRecords.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/text/Regex.h"
#include "audio/PrefsHelper.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace {

// A localization file that is well-formed XML but breaks the layout.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Language deviceLanguage() {
    return ParseLanguageName(engine::device().language()).value_or(Language::Unknown);
}

// How well an enabled language suits the device: 2 when it is the device's language, 1 when it is
// Chinese and the device names a Chinese script (Chinese phones report the simplified or the
// traditional variant, while builds enable plain Chinese), 0 otherwise.
int deviceFit(Language enabled, Language device) {
    if (enabled == device) return 2;
    const bool chineseDevice = device == Language::ChineseSimplified || device == Language::ChineseTraditional;
    return enabled == Language::Chinese && chineseDevice ? 1 : 0;
}

// Makes the enabled language that suits the device best the default one (an exact match before
// plain Chinese for a Chinese script); leaves both fields alone when none suits it.
void chooseDeviceLanguage(const std::vector<Language>& enabled) {
    const Language device = deviceLanguage();
    int best = 0;
    for (const Language language : enabled) {
        const int fit = deviceFit(language, device);
        // With >= a later equal fit replaces an earlier one, while a weaker one cannot: for a
        // ChineseSimplified device, {ChineseSimplified, Chinese} scores 2, then 1, and keeps
        // ChineseSimplified. The fit > 0 test is needed because best starts at 0; without it an
        // unsuited language would be taken.
        if (fit > 0 && fit >= best) {
            best = fit;
            Localizator::defaultLanguage = language;
            Localizator::DefLangLoaded = true;
        }
    }
}

// Runs one step of Init so that nothing it throws ends Init.
template <class Step>
void guarded(const char* step, Step&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        engine::log::error(std::string("Localizator: ") + step + " failed: " + e.what());
    } catch (...) {
        engine::log::error(std::string("Localizator: ") + step + " failed");
    }
}

const engine::text::Regex& keyPattern() {
    // Compiled on the first call and kept. Localize calls FindKeys inside its try block, so a
    // standard exception from compiling the pattern is logged there, and the next call tries
    // again.
    static const engine::text::Regex pattern(Localizator::KEY_PATTERN);
    return pattern;
}

}  // namespace

void Localizator::Init() {
    // Each step catches its own failures; the guards only keep a step's unforeseen failure from
    // leaving the menu waiting for isInited.
    guarded("SetDebugLanguage", [] {
        if (engine::device().isEditor()) SetDebugLanguage();
    });
    guarded("SetDefaultLanguage", [] { SetDefaultLanguage(); });
    guarded("ImportStrings", [] { ImportStrings(); });
    isInited = true;
}

void Localizator::SetDebugLanguage() {
    try {
        const std::string name = PrefsHelper::GetString(DebugLanguageEntry, "English");
        if (const auto language = ParseLanguageName(name)) {
            DebugLanguage = *language;
            return;
        }
        engine::log::error("Cant set debug language");
    } catch (const std::exception& e) {
        engine::log::error("Cant set debug language");
        engine::log::error(e.what());
    } catch (...) {
        engine::log::error("Cant set debug language");
    }
}

void Localizator::SetDefaultLanguage() {
    const auto fail = [](const std::string& description) {
        defaultLanguage = Language::Unknown;
        DefLangLoaded = false;
        engine::log::error("Can't load default language!");
        engine::log::error(description);
    };
    try {
        SetLanguages(VoConfigsParser::VoProjectInfoInside::availableLanguages,
                     VoConfigsParser::VoBuildParamsInside::language);
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("unknown failure");
    }
}

// Keeps the build's order. With available {"RU", "US"} and current {"RU", "DE", "US"}, DE is
// warned about and enabled becomes {Russian, English}. Duplicates are not merged: "CN" and "ZH",
// when both are offered, add Chinese twice.
void Localizator::SetLanguages(const std::optional<TokenList>& available_tokens,
                               const std::optional<TokenList>& current_tokens) {
    if (!available_tokens) throw std::invalid_argument("the project's list of available languages is missing");
    if (!current_tokens) throw std::invalid_argument("the build's list of languages is missing");
    std::vector<Language> enabled;
    for (const std::optional<std::string>& token : *current_tokens) {
        // This compares optionals, so a null token equals a null entry in the available list and
        // goes on to ConvertLanguage, which throws; a null without such an entry only causes the
        // warning.
        const bool available = std::find(available_tokens->begin(), available_tokens->end(), token) != available_tokens->end();
        if (!available) {
            engine::log::warning("Localizator: Language token " + token.value_or("") + " not supported.");
            continue;
        }
        const Language language = ConvertLanguage(token);
        if (language == Language::Unknown) {
            engine::log::error("Localizator: Language token " + *token + " is invalid!");
            continue;
        }
        enabled.push_back(language);
    }
    SetLanguages(enabled);
}

void Localizator::SetLanguages(const std::vector<Language>& enabled) {
    if (enabled.empty()) {
        defaultLanguage = Language::Unknown;
        DefLangLoaded = false;
        return;
    }
    languages = enabled;
    chooseDeviceLanguage(languages);
    // chooseDeviceLanguage signals a match only by setting DefLangLoaded, so a flag still false
    // here means that no enabled language suited the device. English is then used even if it is
    // not in the list: {Russian} on a German device gives English.
    if (!DefLangLoaded) {
        defaultLanguage = Language::English;
        DefLangLoaded = true;
    }
}

void Localizator::SetLanguages(std::string_view s) {
    const auto fail = [] {
        defaultLanguage = Language::Unknown;
        DefLangLoaded = false;
        engine::log::error("Can't parse languages string!");
    };
    if (s.find(';') == std::string_view::npos) {
        const auto language = ParseLanguageName(s);
        if (!language) return fail();
        defaultLanguage = *language;
        return;
    }
    std::vector<Language> parsed;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find(';', start);
        // For "English;Russian" the first pass has end = 7 and takes 7 characters; start becomes
        // 8, no further separator is found, and npos as the length takes the rest, "Russian".
        // Spaces are not trimmed, so "English; Russian" fails.
        const auto language = ParseLanguageName(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (!language) return fail();
        parsed.push_back(*language);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    defaultLanguage = Language::Unknown;
    // Assigned only after the whole text has parsed, so a bad name leaves the earlier list in
    // place.
    languages = std::move(parsed);
    chooseDeviceLanguage(languages);
    if (!DefLangLoaded) {
        // Here the fallback is the first listed name, not English as in the vector overload.
        // front() is valid because the loop adds a name before it can break.
        defaultLanguage = languages.front();
        DefLangLoaded = true;
    }
}

Language Localizator::ConvertLanguage(const std::optional<std::string>& token) {
    if (!token) throw std::invalid_argument("a language token is missing (null) and cannot be converted");
    const auto found = LanguageKeyCompare.find(*token);
    return found == LanguageKeyCompare.end() ? Language::Unknown : found->second;
}

// --- Import ---

void Localizator::ImportStrings() {
    // Starts from an empty table, since AddString does not replace a text and old ones would
    // otherwise survive a second import.
    InitStringsHard();
    try {
        // A fault names the file it is in.
        const auto parse = [](const engine::TextResource& file, void (*parser)(std::string_view)) {
            try {
                parser(file.text);
            } catch (const std::exception& e) {
                throw LayoutError(file.path + ": " + e.what());
            }
        };
        const auto base = engine::resources().loadText(basic_filename);
        if (!base) throw LayoutError("text resource \"" + basic_filename + "\" not found");
        // The base goes first for two reasons: it fills languageTags, which the extension lines
        // are matched against, and its texts are the ones kept when an extension repeats a key.
        parse(*base, &ParseXml);
        for (const std::string& name : ext_filenames) {
            // A missing extension is passed over; one with a fault throws to the outer handler and
            // so discards the base file's lines too.
            if (const auto extension = engine::resources().loadText(name)) {
                try {
                    ParseExtXml(extension->text, name);
                } catch (const std::exception& e) {
                    throw LayoutError(extension->path + ": " + e.what());
                }
            }
        }
    } catch (const std::exception& e) {
        InitStringsHard();
        engine::log::error(std::string("Can't load loc file! (") + e.what() + ")");
    } catch (...) {
        InitStringsHard();
        engine::log::error("Can't load loc file! (unknown failure)");
    }
}

void Localizator::ParseXml(std::string_view text) {
    const engine::xml::Document document = engine::xml::Document::parse(text);
    const auto body = document.top().lastChild("body");
    if (!body) {
        // Logged, not thrown, so ImportStrings keeps the table and goes on to the extensions.
        engine::log::error("<body> tag in loc file could not found!");
        return;
    }
    const auto languagesNode = body->lastChild("Languages");
    if (!languagesNode) throw LayoutError("the body of \"loc\" has no <Languages> element");
    ParseLanguages(*languagesNode);
    const auto textNode = body->lastChild("Text");
    if (!textNode) throw LayoutError("the body of \"loc\" has no <Text> element");
    ParseText(*textNode);
}

// A <Languages> element in an extension is not read; the lines use the tags already in
// languageTags.
void Localizator::ParseExtXml(std::string_view text, const std::string& fileName) {
    const engine::xml::Document document = engine::xml::Document::parse(text);
    const auto body = document.top().lastChild("body");
    if (!body) {
        engine::log::error("<body> tag in " + fileName + " file could not found!");
        return;
    }
    const auto textNode = body->lastChild("Text");
    if (!textNode) throw LayoutError("the body of an extension file has no <Text> element");
    ParseText(*textNode);
}

void Localizator::ParseLanguages(const engine::xml::Element& node) {
    languageTags.clear();
    if (const auto attributes = node.attributeNames(); !attributes.empty())
        throw LayoutError("<Languages> takes no attributes, found \"" + attributes.front() + "\"");
    // One walk over the children: a name that is no language is refused where it first occurs,
    // and each name's last element, whose tag counts, is known once the walk is over.
    struct Declared {
        Language language;
        engine::xml::Element last;
    };
    std::unordered_map<std::string_view, Declared> declared;
    std::vector<std::string_view> order;  // the names in the order of their first occurrence
    for (engine::xml::Element child = node.firstChildElement(); child; child = child.nextSiblingElement()) {
        const std::string_view name = child.name();
        // A repeated name replaces the element but keeps its place in order: two <Russian>
        // elements tagged "ru" and then "rus" register only "rus".
        if (const auto known = declared.find(name); known != declared.end()) {
            known->second.last = child;
            continue;
        }
        const auto language = ParseLanguageName(name);
        if (!language) throw LayoutError("<" + std::string(name) + "> in <Languages> is not a language name");
        declared.emplace(name, Declared{*language, child});
        order.push_back(name);
    }
    // Walks order, not the unordered map, so that the outcome of a shared tag is fixed: emplace
    // does not overwrite, and the language whose name came first keeps the tag.
    for (const std::string_view name : order) {
        const Declared& d = declared.at(name);
        const auto tag = d.last.attribute("tag");
        if (!tag) throw LayoutError("<" + std::string(name) + "> in <Languages> has no tag attribute");
        if (tag->empty())
            throw LayoutError("<" + std::string(name) + "> in <Languages> has an empty tag (reserved for English)");
        languageTags.emplace(*tag, d.language);
    }
    languageTags.emplace("", Language::English);
}

void Localizator::ParseText(const engine::xml::Element& node) {
    // The last child of each known tag holds the line's text in that language: walking the
    // children backwards, the first one of a language is the one that counts (each language has
    // one tag in a line, the empty tag of English naming no element).
    struct Found {
        Language language;
        engine::xml::Element element;
    };
    std::vector<Found> found;
    const std::vector<engine::xml::Element> lines = node.children("Line");
    strings.reserve(strings.size() + lines.size());
    // Lines are taken backwards because AddString keeps the first text it gets. If "play" has the
    // English text "Play" in an early line and "Go" in a later one, "Go" is stored; the early line
    // can still supply languages the later one lacks.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        found.clear();
        for (engine::xml::Element child = line->lastChildElement(); child; child = child.previousSiblingElement()) {
            const auto tag = languageTags.find(child.name());
            if (tag == languageTags.end()) continue;
            const Language language = tag->second;
            const bool seen = std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.language == language; });
            if (!seen) found.push_back({language, child});
        }
        // A line with no known tag is skipped before the key check, so it may lack the text
        // attribute without causing a fault.
        if (found.empty()) continue;
        const std::optional<std::string> key = line->attribute("text");
        if (!key)
            throw LayoutError("a <Line> without a text attribute holds <" + std::string(found.back().element.name()) + ">");
        for (const Found& f : found) AddString(*key, f.element.text(), f.language);
    }
}

void Localizator::AddString(const std::string& type, std::string str, Language language) {
    // Creates the key's entry on first use; a text is added right after, so an entry made here
    // does not stay empty.
    Translations& texts = strings[type];
    if (texts.find(language) == texts.end()) texts.emplace(language, str.empty() ? type : std::move(str));
}

// Drops the texts only; languageTags, languages and the chosen default stay.
void Localizator::InitStringsHard() { strings = StringTable(); }

// --- Lookup ---

bool Localizator::HasString(const std::string& key) {
    const auto found = strings.find(key);
    return found != strings.end() && !found->second.empty();
}

// Looks at the given language without fallback, so GetString may still return a text after a
// false.
bool Localizator::HasString(const std::string& key, Language language) {
    const auto found = strings.find(key);
    return found != strings.end() && found->second.count(language) != 0;
}

std::string Localizator::NotFoundText() {
    return std::string("String not found (dl: ") + (DefLangLoaded ? "True" : "False") + ")";
}

std::string Localizator::GetString(const std::string& key) {
    return GetString(key, engine::device().isEditor() ? DebugLanguage : defaultLanguage);
}

std::string Localizator::GetString(const std::string& key, Language language) {
    const auto found = strings.find(key);
    if (found != strings.end()) {
        const Translations& texts = found->second;
        // For a Japanese lookup with Russian as the default, a key with Russian and English texts
        // gives the Russian one. Candidates may repeat, which only costs another search.
        for (const Language candidate : {language, defaultLanguage, Language::English}) {
            const auto text = texts.find(candidate);
            if (text != texts.end()) return text->second;
        }
    }
    // No entry for the key, or none in the three languages: the caller shows the not-found text.
    std::string notFound = NotFoundText();
    engine::log::error(notFound);
    return notFound;
}

bool Localizator::IsEastLanguage(Language language) {
    return language == Language::Chinese || language == Language::Japanese || language == Language::Korean;
}

std::vector<std::pair<std::size_t, std::size_t>> Localizator::FindKeys(std::string_view source) {
    std::vector<std::pair<std::size_t, std::size_t>> keys;
    // The lookbehind and lookahead keep the brackets out of the match: "[play] / [exit]" gives (1,
    // 4) and (10, 4). The pattern can match zero characters, so "[]" gives a key of length 0.
    for (const engine::text::Match& m : keyPattern().findAll(source)) keys.emplace_back(m.offset, m.length);
    return keys;
}

std::string Localizator::Localize(std::string_view source) {
    std::vector<std::pair<std::size_t, std::size_t>> keys;
    try {
        keys = FindKeys(source);
    } catch (const std::exception& e) {
        engine::log::error(std::string("Localizator: cannot search the text for keys: ") + e.what());
        return std::string(source);
    }
    if (keys.empty()) return std::string(source);
    std::string result;
    result.reserve(source.size() + 16 * keys.size());
    std::size_t copied = 0;
    // copied is the first source byte not yet written. In "[play] / [exit]" the first key has
    // nothing ahead of it and moves copied to 6; the second, at offset 10, writes the 3 bytes " /
    // " and moves it to 15. Replacement texts are not searched again for keys.
    for (const auto& [offset, length] : keys) {
        // Each key stands between its two brackets, one byte each.
        result.append(source, copied, offset - 1 - copied);
        result += GetString(std::string(source.substr(offset, length)));
        copied = offset + length + 1;
    }
    // copied equals source.size() when the text ends in a key; append accepts that position and
    // adds nothing.
    result.append(source, copied);
    return result;
}
