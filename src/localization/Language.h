#pragma once
// The languages in which the device reports its language and in which the localization files
// name theirs. The member names, with their exact spelling and case, are the names used in files
// and preferences ("English", "Russian", "ChineseSimplified").

#include <optional>
#include <string>
#include <string_view>

enum class Language {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    Unknown = 42,
};

inline constexpr int kLanguageCount = 43;

// The member name of a language ("English"); "Unknown" for a value outside the enumeration.
std::string_view LanguageName(Language language);
// The language of a member name, exact case; none for anything else (an empty text included).
std::optional<Language> ParseLanguageName(std::string_view name);
