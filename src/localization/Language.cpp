/*
 * Converts between Language values and their names through one table used in both directions.
 */
#include "localization/Language.h"

#include <array>

namespace {

// Indexed by the enum's value, so the order must follow the enum; a name too few would still
// compile and leave an empty entry at the end.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Afrikaans", "Arabic",     "Basque",    "Belarusian", "Bulgarian",  "Catalan",        "Chinese",
    "Czech",     "Danish",     "Dutch",     "English",    "Estonian",   "Faroese",        "Finnish",
    "French",    "German",     "Greek",     "Hebrew",     "Hungarian",  "Icelandic",      "Indonesian",
    "Italian",   "Japanese",   "Korean",    "Latvian",    "Lithuanian", "Norwegian",      "Polish",
    "Portuguese", "Romanian",  "Russian",   "SerboCroatian", "Slovak",  "Slovenian",      "Spanish",
    "Swedish",   "Thai",       "Turkish",   "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown",
};

}  // namespace

std::string_view LanguageName(Language language) {
    const int index = static_cast<int>(language);
    if (index < 0 || index >= kLanguageCount) return "Unknown";
    return kNames[static_cast<std::size_t>(index)];
}

// The match is exact and case-sensitive, and "Unknown" is accepted as a name too.
std::optional<Language> ParseLanguageName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Language>(i);
    return std::nullopt;
}
