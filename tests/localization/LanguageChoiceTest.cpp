// Choosing the language: the build's tokens against the project's, the device language, the text
// form of the list, the editor's forced language, and Init as a whole.

#include "LocalizationFixture.h"

#include "platform/device/Device.h"

namespace localization_test {
namespace {

using Tokens = Localizator::TokenList;
using VoConfigsParser::VoBuildParamsInside;
using VoConfigsParser::VoProjectInfoInside;

// The table covers three inputs (offered tokens, build tokens, device language) and five results.
// A build token must first appear in the offered list, and a miss only logs a warning. It is then
// looked up in the token table, where a miss logs an error. What survives both steps becomes the
// list of enabled languages, from which the default is picked.
TEST_F(LocalizationTest, BuildTokensAgainstAvailableTokensAndDeviceLanguage) {
    struct Case {
        const char* name;
        // Two levels of absence are possible here: nullopt for the whole list, and nullopt for a
        // single entry inside it. Tokens{} is a list that is present but empty, and unlike a
        // missing list it logs nothing.
        std::optional<Tokens> available;
        // The order matters, since the enabled languages follow the build list and not the offered
        // one: offered EN, RU with build RU, EN gives "Russian,English".
        std::optional<Tokens> build;
        const char* device;
        // English is the fallback when the device language is not enabled, even if the build lacks
        // it: build DE on a French device gives English while the enabled list is just "German".
        // Unknown stands for no choice at all, when no token survived or the choice failed.
        Language expected;
        const char* languages;  // the enabled languages afterwards
        bool loaded;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    };
    // A failed choice logs two errors, this fixed text and then the reason, so the rows for
    // missing lists and missing entries expect both in this order.
    const std::string cantLoad = "Can't load default language!";
    // A missing build entry is harmless only while the offered list has none. With offered {EN} it
    // fails the availability step, and the warning prints it as nothing between two spaces. With
    // nullopt in both lists it passes that step and reaches the conversion, which throws, so even
    // the valid EN after it is lost and no language is enabled.
    const Case cases[] = {
        {"device language enabled", Tokens{"EN", "RU"}, Tokens{"RU", "EN"}, "Russian", Language::Russian,
         "Russian,English", true, {}, {}},
        {"device language not enabled", Tokens{"EN", "RU"}, Tokens{"RU", "EN"}, "German", Language::English,
         "Russian,English", true, {}, {}},
        {"English fallback although not enabled", Tokens{"DE"}, Tokens{"DE"}, "French", Language::English, "German",
         true, {}, {}},
        {"token not available", Tokens{"EN"}, Tokens{"FR"}, "French", Language::Unknown, "", false, {},
         {"Localizator: Language token FR not supported."}},
        {"available but not in the token table", Tokens{"XX", "EN"}, Tokens{"XX", "EN"}, "English", Language::English,
         "English", true, {"Localizator: Language token XX is invalid!"}, {}},
        {"lower case is not converted", Tokens{"ru"}, Tokens{"ru"}, "Russian", Language::Unknown, "", false,
         {"Localizator: Language token ru is invalid!"}, {}},
        {"lower case is not available either", Tokens{"RU"}, Tokens{"ru"}, "Russian", Language::Unknown, "", false, {},
         {"Localizator: Language token ru not supported."}},
        {"aliases and duplicates are kept", Tokens{"US", "GB", "AU", "RU"}, Tokens{"US", "GB", "RU", "AU"}, "Russian",
         Language::Russian, "English,English,Russian,English", true, {}, {}},
        {"every alias of the table", Tokens{"CN", "ZH", "JP", "JA", "KR", "KO", "DE", "IT", "ES", "PT", "FR"},
         Tokens{"CN", "ZH", "JP", "JA", "KR", "KO", "DE", "IT", "ES", "PT", "FR"}, "Korean", Language::Korean,
         "Chinese,Chinese,Japanese,Japanese,Korean,Korean,German,Italian,Spanish,Portuguese,French", true, {}, {}},
        {"a simplified-Chinese device gets the build's Chinese", Tokens{"EN", "ZH"}, Tokens{"EN", "ZH"},
         "ChineseSimplified", Language::Chinese, "English,Chinese", true, {}, {}},
        {"a traditional-Chinese device gets the build's Chinese", Tokens{"CN", "EN"}, Tokens{"CN", "EN"},
         "ChineseTraditional", Language::Chinese, "Chinese,English", true, {}, {}},
        {"plain Chinese on the device is Chinese", Tokens{"ZH"}, Tokens{"ZH"}, "Chinese", Language::Chinese, "Chinese",
         true, {}, {}},
        {"a Chinese device without Chinese in the build", Tokens{"EN", "JA"}, Tokens{"EN", "JA"}, "ChineseSimplified",
         Language::English, "English,Japanese", true, {}, {}},
        {"missing build entry skipped", Tokens{"EN"}, Tokens{std::nullopt, "EN"}, "English", Language::English,
         "English", true, {}, {"Localizator: Language token  not supported."}},
        {"missing entry in both lists", Tokens{std::nullopt, "EN"}, Tokens{std::nullopt, "EN"}, "English",
         Language::Unknown, "", false, {cantLoad, "a language token is missing (null) and cannot be converted"}, {}},
        {"build list missing", Tokens{"EN"}, std::nullopt, "English", Language::Unknown, "", false,
         {cantLoad, "the build's list of languages is missing"}, {}},
        {"available list missing", std::nullopt, Tokens{"EN"}, "English", Language::Unknown, "", false,
         {cantLoad, "the project's list of available languages is missing"}, {}},
        {"empty build list", Tokens{"EN"}, Tokens{}, "English", Language::Unknown, "", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The localizer's state is static and SetUp runs once for the whole table. Without this
        // reset a loaded flag left by one row would suppress the English fallback in the next.
        resetLocalizator();
        // Errors and warnings are compared as complete lists, so messages from earlier rows must
        // be gone.
        sink->clear();
        device->setLanguage(c.device);
        VoProjectInfoInside::availableLanguages = c.available;
        VoBuildParamsInside::language = c.build;

        Localizator::SetDefaultLanguage();

        // Comparing names instead of enum values makes a failed row print readable languages.
        EXPECT_EQ(LanguageName(Localizator::defaultLanguage), LanguageName(c.expected));
        EXPECT_EQ(languageNames(Localizator::languages), c.languages);
        EXPECT_EQ(Localizator::DefLangLoaded, c.loaded);
        EXPECT_EQ(errors(), c.errors);
        EXPECT_EQ(warnings(), c.warnings);
    }
}

// The "dl" part of the not-found text mirrors DefLangLoaded. No resource is written, so "play" is
// missing after both calls and only the flag can change the text: build FR against offered EN
// leaves it False, build EN makes it True.
TEST_F(LocalizationTest, ChoiceFailureShowsInTheNotFoundText) {
    VoProjectInfoInside::availableLanguages = Tokens{"EN"};
    VoBuildParamsInside::language = Tokens{"FR"};
    Localizator::Init();
    EXPECT_EQ(Localizator::GetString("play"), "String not found (dl: False)");

    VoBuildParamsInside::language = Tokens{"EN"};
    Localizator::Init();
    EXPECT_EQ(Localizator::GetString("play"), "String not found (dl: True)");
}

// The loaded flag lives on between calls, so a second list given without a reset behaves
// differently from the first.
TEST_F(LocalizationTest, ASecondChoiceDoesNotResetTheLoadedFlag) {
    device->setLanguage("Russian");
    Localizator::SetLanguages(std::vector<Language>{Language::Russian, Language::English});
    EXPECT_EQ(Localizator::defaultLanguage, Language::Russian);
    device->setLanguage("German");
    Localizator::SetLanguages(std::vector<Language>{Language::English, Language::Italian});
    // Already loaded: no English fallback, the earlier choice stays.
    EXPECT_EQ(Localizator::defaultLanguage, Language::Russian);
    // The enabled list is replaced even though the default is kept, so the default can be a
    // language outside the list: here Russian with English and Italian enabled.
    EXPECT_EQ(languageNames(Localizator::languages), "English,Italian");
    // An empty list is the one input here that undoes an earlier choice, setting the default to
    // Unknown and clearing the flag.
    Localizator::SetLanguages(std::vector<Language>{});
    EXPECT_EQ(Localizator::defaultLanguage, Language::Unknown);
    EXPECT_FALSE(Localizator::DefLangLoaded);
}

// A text with semicolons is a list of exact language names. A text without one names a single
// default language and leaves the enabled list and the flag alone. Spaces, wrong case and empty
// parts, including one after a trailing semicolon, reject the whole text.
TEST_F(LocalizationTest, TextFormOfTheLanguageList) {
    struct Case {
        const char* text;
        const char* device;
        // When the device language is not in the list the first name wins, not English as in the
        // token form: "Russian;English" on a German device gives Russian. A single name ignores
        // the device, so "German" on a Russian device gives German.
        Language expected;
        // "Italian" here means the list was not touched, which holds for single names and for
        // every text that fails to parse.
        const char* languages;
        bool loaded;
        bool parseError;
    };
    // Each row starts from the enabled languages "Italian" and the flag false.
    const Case cases[] = {
        {"English;Russian", "Russian", Language::Russian, "English,Russian", true, false},
        {"English;Russian", "German", Language::English, "English,Russian", true, false},
        {"Russian;English", "German", Language::Russian, "Russian,English", true, false},
        {"Korean;Korean", "Korean", Language::Korean, "Korean,Korean", true, false},
        {"English;Chinese", "ChineseTraditional", Language::Chinese, "English,Chinese", true, false},
        {"ChineseSimplified;Chinese", "ChineseSimplified", Language::ChineseSimplified, "ChineseSimplified,Chinese",
         true, false},
        {"German", "Russian", Language::German, "Italian", false, false},
        {"English;Russian;", "Russian", Language::Unknown, "Italian", false, true},
        {";English", "English", Language::Unknown, "Italian", false, true},
        {"English;russian", "English", Language::Unknown, "Italian", false, true},
        {"English; Russian", "English", Language::Unknown, "Italian", false, true},
        {"", "English", Language::Unknown, "Italian", false, true},
        {"Klingon", "English", Language::Unknown, "Italian", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        resetLocalizator();
        sink->clear();
        // A list that none of the rows names shows the difference between keeping the old
        // languages and clearing them.
        Localizator::languages = {Language::Italian};
        device->setLanguage(c.device);

        // The explicit string_view selects the overload that takes text, not the one that takes a
        // vector of languages.
        Localizator::SetLanguages(std::string_view(c.text));

        EXPECT_EQ(LanguageName(Localizator::defaultLanguage), LanguageName(c.expected));
        EXPECT_EQ(languageNames(Localizator::languages), c.languages);
        EXPECT_EQ(Localizator::DefLangLoaded, c.loaded);
        EXPECT_EQ(errors(), c.parseError ? std::vector<std::string>{"Can't parse languages string!"}
                                         : std::vector<std::string>{});
    }
}

// Complements the "German" row above, where the flag starts false and stays false. Starting from
// true shows that a single name does not clear it either.
TEST_F(LocalizationTest, TextFormWithoutSemicolonKeepsTheLoadedFlag) {
    Localizator::DefLangLoaded = true;
    Localizator::SetLanguages(std::string_view("Japanese"));
    EXPECT_EQ(Localizator::defaultLanguage, Language::Japanese);
    EXPECT_TRUE(Localizator::DefLangLoaded);
}

TEST_F(LocalizationTest, DebugLanguageFromThePreference) {
    struct Case {
        std::optional<std::string> stored;
        // Afrikaans is the value resetLocalizator stores, so expecting it means the bad preference
        // was reported and DebugLanguage left unchanged. English is what an absent preference
        // gives.
        Language expected;
        bool error;
    };
    // Only exact names are accepted. "10" is the numeric value of English and still fails, and a
    // stored empty text is an error, while no stored text is not.
    const Case cases[] = {
        {std::nullopt, Language::English, false},
        {"Russian", Language::Russian, false},
        {"ChineseTraditional", Language::ChineseTraditional, false},
        {"russian", Language::Afrikaans, true},
        {"", Language::Afrikaans, true},
        {"10", Language::Afrikaans, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        resetLocalizator();
        sink->clear();
        // The rows share one store, so an old "debug_language" would otherwise still be there for
        // a row that stores nothing.
        engine::prefs().deleteAll();
        if (c.stored) engine::prefs().setString("debug_language", *c.stored);
        Localizator::SetDebugLanguage();
        EXPECT_EQ(LanguageName(Localizator::DebugLanguage), LanguageName(c.expected));
        EXPECT_EQ(errors(), c.error ? std::vector<std::string>{"Cant set debug language"} : std::vector<std::string>{});
    }
}

TEST_F(LocalizationTest, InsideTheEditorLookupsUseTheForcedLanguage) {
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en><de>Spielen</de><ru>Играть</ru></Line>)"));
    // German is neither offered nor built here, yet the editor lookups below return German texts:
    // the forced language does not have to be enabled.
    VoProjectInfoInside::availableLanguages = Tokens{"EN", "RU"};
    VoBuildParamsInside::language = Tokens{"EN", "RU"};
    device->setLanguage("Russian");
    engine::prefs().setString("debug_language", "German");

    Localizator::Init();
    EXPECT_EQ(Localizator::GetString("play"), "Играть");
    EXPECT_EQ(Localizator::DebugLanguage, Language::Afrikaans);  // not read outside the editor

    // From here Init also reads the preference, and lookups use DebugLanguage. The default is
    // still chosen from the device, which is why it stays Russian while the texts are German.
    device->setPlatform(engine::RuntimePlatform::Editor);
    Localizator::Init();
    EXPECT_EQ(Localizator::defaultLanguage, Language::Russian);
    EXPECT_EQ(Localizator::DebugLanguage, Language::German);
    EXPECT_EQ(Localizator::GetString("play"), "Spielen");
    EXPECT_EQ(Localizator::Localize("[play]!"), "Spielen!");
}

TEST_F(LocalizationTest, InitNeverFailsAndAlwaysEndsInited) {
    EXPECT_FALSE(Localizator::isInited);
    Localizator::Init();  // no configuration, no resources
    EXPECT_TRUE(Localizator::isInited);
    EXPECT_EQ(Localizator::defaultLanguage, Language::Unknown);
    EXPECT_TRUE(Localizator::strings.empty());
    const std::vector<std::string> e = errors();
    // The failed language choice gives the first two errors and the failed resource load the
    // third, so the load is attempted even without a language. The size is asserted because the
    // entries are indexed next.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], "Can't load default language!");
    EXPECT_EQ(e[2].rfind("Can't load loc file! (", 0), 0u) << e[2];
    EXPECT_EQ(Localizator::GetString("anything"), "String not found (dl: False)");
}

// A preference store that fails on every read, as a damaged store does.
class FailingPreferences : public engine::MemoryPreferences {
protected:
    std::optional<Value> read(const std::string&) const override { throw engine::Exception("the store is damaged"); }
};

TEST_F(LocalizationTest, InitInsideTheEditorEndsInitedWhenThePreferencesFail) {
    // Replaces the working store that SetUp installed; TearDown removes this one in the same way.
    engine::setPrefs(std::make_shared<FailingPreferences>());
    device->setPlatform(engine::RuntimePlatform::Editor);
    ASSERT_TRUE(device->isEditor());
    // German differs from the reset value Afrikaans and from the English used for an absent
    // preference, so finding it afterwards proves that the failed read changed nothing.
    Localizator::DebugLanguage = Language::German;
    VoBuildParamsInside::language = Tokens{"EN"};
    VoProjectInfoInside::availableLanguages = Tokens{"EN"};
    content.writeResource("loc", baseFile(R"(<Line text="play"><en>Play</en></Line>)"));

    EXPECT_NO_THROW(Localizator::Init());
    EXPECT_TRUE(Localizator::isInited);
    EXPECT_EQ(Localizator::DebugLanguage, Language::German) << "the forced language keeps its value";
    EXPECT_EQ(Localizator::defaultLanguage, Language::English);
    EXPECT_TRUE(Localizator::HasString("play", Language::English)) << "the later steps still ran";
    const std::vector<std::string> e = errors();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0], "Cant set debug language");
}

TEST(Language, NamesMatchThePlatformsAndConvertBothWays) {
    const auto platform = engine::languageNames();
    // Must stop the test on a mismatch, because the loop indexes the platform's names up to
    // kLanguageCount.
    ASSERT_EQ(platform.size(), static_cast<std::size_t>(kLanguageCount));
    for (int i = 0; i < kLanguageCount; ++i) {
        const auto language = static_cast<Language>(i);
        EXPECT_EQ(LanguageName(language), platform[static_cast<std::size_t>(i)]);
        // The round trip also proves the names distinct: two languages sharing a name would parse
        // to one value, and the other would fail.
        EXPECT_EQ(ParseLanguageName(LanguageName(language)), language);
    }
    // The loop compares names by position only; these two lines also pin the numeric values.
    EXPECT_EQ(static_cast<int>(Language::English), 10);
    EXPECT_EQ(static_cast<int>(Language::Unknown), 42);
    EXPECT_EQ(ParseLanguageName("english"), std::nullopt);
    EXPECT_EQ(ParseLanguageName(""), std::nullopt);
}

// An unknown token, including an empty one or a full language name, converts to Unknown. Only a
// missing token throws, and that exception is what makes the whole choice fail in the table test
// above.
TEST(Language, ConvertLanguageUsesTheTokenTableExactly) {
    EXPECT_EQ(Localizator::ConvertLanguage("GB"), Language::English);
    EXPECT_EQ(Localizator::ConvertLanguage("JA"), Language::Japanese);
    EXPECT_EQ(Localizator::ConvertLanguage("Ja"), Language::Unknown);
    EXPECT_EQ(Localizator::ConvertLanguage(""), Language::Unknown);
    EXPECT_EQ(Localizator::ConvertLanguage("English"), Language::Unknown);
    EXPECT_THROW(Localizator::ConvertLanguage(std::nullopt), std::invalid_argument);
}

TEST(Language, EastLanguagesAreChineseJapaneseKoreanOnly) {
    for (int i = 0; i < kLanguageCount; ++i) {
        const auto l = static_cast<Language>(i);
        // Just plain Chinese counts, so ChineseSimplified and ChineseTraditional are expected to
        // give false.
        const bool east = l == Language::Chinese || l == Language::Japanese || l == Language::Korean;
        EXPECT_EQ(Localizator::IsEastLanguage(l), east) << LanguageName(l);
    }
}

}  // namespace
}  // namespace localization_test
