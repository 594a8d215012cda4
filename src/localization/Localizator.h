#pragma once
// The game's localizer: chooses the language the game speaks, reads the localization resources
// into a string table (text key -> text per language) and answers lookups. Class-wide only.
//
//   Localizator::Init();                                 // the main menu, once start-up is done
//   const std::string status = Localizator::GetString("fake_0");
//   label = Localizator::Localize("[play] / [exit]");   // bracketed keys replaced by their texts
//
// Language choice: the build's language tokens (VoBuildParamsInside.language) that the project
// offers (VoProjectInfoInside.availableLanguages) are the enabled languages; the device language
// is chosen when it is one of them, else English. A device that reports ChineseSimplified or
// ChineseTraditional gets the build's Chinese (the tokens "ZH" and "CN") unless the variant itself
// is enabled. Inside the editor every lookup uses the language
// forced by the preference "debug_language" instead.
//
// Resources: the base file "loc" (required) declares the languages and their tags and holds lines
// of texts; the extension files "user_loc" and "fake_update_loc" (optional) only add lines. A text
// already in the table is never replaced, so the base file wins over the extensions, and within a
// file the last line of a key wins. Any structural fault of a file empties the whole table and is
// logged as "Can't load loc file! (...)".
//
// Lookups fall back from the lookup language to the default language, then to English. A key with
// no entry, or with no text in any of the three, gives the not-found text
// "String not found (dl: True)" (or False), which is also logged as an error.
//
// Diagnostics go to the engine's log. Main thread only.

#include "localization/Language.h"
#include "platform/xml/Xml.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Localizator {
public:
    Localizator() = delete;

    using TokenList = std::vector<std::optional<std::string>>;
    using Translations = std::map<Language, std::string>;
    using StringTable = std::unordered_map<std::string, Translations>;

    static inline const std::map<std::string, Language> LanguageKeyCompare = {
        {"US", Language::English}, {"EN", Language::English},    {"GB", Language::English},
        {"AU", Language::English}, {"DE", Language::German},     {"IT", Language::Italian},
        {"ES", Language::Spanish}, {"PT", Language::Portuguese}, {"FR", Language::French},
        {"CN", Language::Chinese}, {"ZH", Language::Chinese},    {"JP", Language::Japanese},
        {"JA", Language::Japanese}, {"RU", Language::Russian},   {"KR", Language::Korean},
        {"KO", Language::Korean},
    };
    static inline const std::string DebugLanguageEntry = "debug_language";
    static inline const std::string basic_filename = "loc";
    static inline const std::vector<std::string> ext_filenames = {"user_loc", "fake_update_loc"};

    static inline Language DebugLanguage = Language::Afrikaans;
    static inline bool DefLangLoaded = false;
    static inline std::vector<Language> languages;
    static inline Language defaultLanguage = Language::English;
    static inline StringTable strings;
    static inline bool isInited = false;
    static inline std::map<std::string, Language, std::less<>> languageTags;

    // SetDebugLanguage inside the editor, SetDefaultLanguage, ImportStrings; then isInited. Never
    // fails: each step logs its own failures.
    static void Init();

    // DebugLanguage := the language named by the preference "debug_language" (default "English").
    static void SetDebugLanguage();
    // Chooses the language from the configuration records; on failure defaultLanguage is Unknown.
    static void SetDefaultLanguage();
    // Rebuilds the string table from the localization resources.
    static void ImportStrings();

    // The build's tokens that are available, converted, then SetLanguages(languages). Throws
    // std::invalid_argument when a list is missing, or when a missing token matches a missing
    // available entry (a missing token cannot be converted).
    static void SetLanguages(const std::optional<TokenList>& available_tokens,
                             const std::optional<TokenList>& current_tokens);
    // Stores the enabled languages and chooses the default one among them (English when the
    // device language is not among them); an empty list makes the choice fail (Unknown).
    static void SetLanguages(const std::vector<Language>& enabled);
    // The same from member names separated by ";"; a text without ";" only sets defaultLanguage.
    static void SetLanguages(std::string_view s);

    // The token table's language, or Unknown. Throws std::invalid_argument for a missing token.
    static Language ConvertLanguage(const std::optional<std::string>& token);

    // Read a base file and an extension file; a structural fault throws (see ImportStrings). An
    // extension file without <body> is one error line naming the file ("user_loc", "fake_update_loc").
    static void ParseXml(std::string_view text);
    static void ParseExtXml(std::string_view text, const std::string& fileName = "user_loc");
    static void ParseLanguages(const engine::xml::Element& node);
    static void ParseText(const engine::xml::Element& node);

    // Stores the text of a key in a language unless the pair is there already; an empty text
    // stands for the key itself.
    static void AddString(const std::string& type, std::string str, Language language);
    static void InitStringsHard();

    static bool HasString(const std::string& key);
    static bool HasString(const std::string& key, Language language);
    // The key's text in the lookup language: DebugLanguage inside the editor, else defaultLanguage.
    static std::string GetString(const std::string& key);
    static std::string GetString(const std::string& key, Language language);

    static bool IsEastLanguage(Language language);

    // `source` with every bracketed key ("[play]") replaced, brackets included, by GetString(key).
    // A key is the whole content of a bracket pair when it holds only word characters and white
    // space (Unicode classes); other bracket pairs stay as they are.
    static std::string Localize(std::string_view source);
    // Where the keys of `source` lie (byte offsets of the text between the brackets), left to right.
    static std::vector<std::pair<std::size_t, std::size_t>> FindKeys(std::string_view source);

    // "String not found (dl: True)" or "(dl: False)".
    static std::string NotFoundText();

    // The key pattern as designers know it, and the equivalent one that Localize runs. The first
    // backtracks exponentially on "[" followed by a long run of word characters that never closes;
    // the second matches the same keys in one pass.
    static inline const std::string KEY_PATTERN_AS_WRITTEN = R"((?<=\[)(\w*\s*\d*)*(?=\]))";
    static inline const std::string KEY_PATTERN = R"((?<=\[)[\w\s]*+(?=\]))";
};
