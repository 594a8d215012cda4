// Lookups and their fallbacks, the not-found text, and Localize with its key pattern.

#include "LocalizationFixture.h"

#include "platform/text/Regex.h"

#include <random>

namespace localization_test {
namespace {

// Fills the static Localizator table with entries picked for the branches of a lookup and of
// Localize, then checks the texts that come back. GetString tries the asked language, then
// Localizator::defaultLanguage, then English; Localize finds bracketed keys in a text and puts
// their texts in place. The table, defaultLanguage and DefLangLoaded are static, so a test whose
// result rests on the default language sets it first. The KeyPattern tests need no table and run
// the patterns directly.
class LookupTest : public LocalizationTest {
protected:
    void SetUp() override {
        LocalizationTest::SetUp();
        Localizator::DefLangLoaded = true;
        Localizator::AddString("play", "Play", Language::English);
        Localizator::AddString("play", "Играть", Language::Russian);
        Localizator::AddString("play", "Spielen", Language::German);
        Localizator::AddString("ru_only", "Только", Language::Russian);
        Localizator::AddString("en_de", "Both", Language::English);
        Localizator::AddString("en_de", "Beide", Language::German);
        // The empty key is a legal entry; the "[]" case of Localize depends on it.
        Localizator::AddString("", "(empty key)", Language::English);
        Localizator::AddString("ok", "OK", Language::English);
        // The text is much shorter than its key, so replacing it shifts what follows;
        // "[ok][a_very_long_key_name] [ok]" must still come out as "OKab OK".
        Localizator::AddString("a_very_long_key_name", "ab", Language::English);
        Localizator::AddString("уровень", "Level", Language::English);
        Localizator::AddString("关卡 2", "Level two", Language::English);
        Localizator::AddString("with brackets", "[b]bold[/b] [play]", Language::English);
    }
};

TEST_F(LookupTest, GetStringFallsBackToTheDefaultLanguageThenEnglish) {
    struct Case {
        const char* key;
        Language lookup;
        Language defaultLanguage;
        const char* expected;
    };
    // Must outlive the cases below, which keep c_str() pointers into it.
    const std::string notFound = "String not found (dl: True)";
    const Case cases[] = {
        {"play", Language::Russian, Language::English, "Играть"},
        {"play", Language::French, Language::German, "Spielen"},
        {"play", Language::French, Language::Unknown, "Play"},
        {"en_de", Language::Russian, Language::German, "Beide"},
        {"en_de", Language::Russian, Language::Korean, "Both"},
        {"ru_only", Language::Russian, Language::German, "Только"},
        {"ru_only", Language::German, Language::German, notFound.c_str()},  // neither German nor English
        {"ru_only", Language::German, Language::Russian, "Только"},
        {"missing", Language::English, Language::English, notFound.c_str()},
    };
    // "en_de" asked in Russian shows the order: with German as default it gives "Beide"; with
    // Korean, which has no text either, the lookup goes on to English and gives "Both".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + std::string(LanguageName(c.lookup)));
        Localizator::defaultLanguage = c.defaultLanguage;
        EXPECT_EQ(Localizator::GetString(c.key, c.lookup), c.expected);
    }
    Localizator::defaultLanguage = Language::German;
    EXPECT_EQ(Localizator::GetString("play"), "Spielen");
}

TEST_F(LookupTest, TheNotFoundTextIsLoggedAndNamesNoKey) {
    // Drops what the set-up may have logged, so the exact comparison at the end proves one entry
    // per failed lookup.
    sink->clear();
    EXPECT_EQ(Localizator::GetString("secret_key"), "String not found (dl: True)");
    Localizator::DefLangLoaded = false;
    EXPECT_EQ(Localizator::GetString("secret_key"), "String not found (dl: False)");
    EXPECT_EQ(errors(), (std::vector<std::string>{"String not found (dl: True)", "String not found (dl: False)"}));
}

TEST_F(LookupTest, HasStringAndAddString) {
    EXPECT_TRUE(Localizator::HasString("play"));
    EXPECT_FALSE(Localizator::HasString("missing"));
    EXPECT_TRUE(Localizator::HasString("ru_only", Language::Russian));
    // A text in Russian does not count for English when a language is given.
    EXPECT_FALSE(Localizator::HasString("ru_only", Language::English));
    EXPECT_FALSE(Localizator::HasString("missing", Language::English));

    Localizator::AddString("play", "Replaced", Language::English);  // never replaces
    EXPECT_EQ(Localizator::GetString("play", Language::English), "Play");
    Localizator::AddString("new", "", Language::French);  // the empty text stands for the key
    EXPECT_EQ(Localizator::GetString("new", Language::French), "new");

    // Empties the table, so even a key with texts in three languages is gone.
    Localizator::InitStringsHard();
    EXPECT_FALSE(Localizator::HasString("play"));
}

TEST_F(LookupTest, LocalizeReplacesEachBracketedKeyWhereItStood) {
    Localizator::defaultLanguage = Language::English;
    const std::string notFound = "String not found (dl: True)";
    struct Case {
        std::string source;
        std::string expected;
    };
    // A key is a run of letters, digits, underscores, spaces or tabs, possibly empty, between
    // brackets; "-", "." or "!" inside leaves the text alone. In "[[play]]" the first bracket is
    // followed by another one, so the match starts at the second and the outer pair stays:
    // "[Play]".
    const Case cases[] = {
        {"[play]", "Play"},
        {"[play] the game now", "Play the game now"},
        {"Press [play]!", "Press Play!"},
        {"[ok][a_very_long_key_name] [ok]", "OKab OK"},
        {"<[a_very_long_key_name]|[play]|[ok]>", "<ab|Play|OK>"},
        {"[уровень] [关卡 2]", "Level Level two"},
        {"[pre-play] stays", "[pre-play] stays"},
        {"[play.] [p!ay] [play", "[play.] [p!ay] [play"},
        {"no brackets at all", "no brackets at all"},
        {"]play[", "]play["},
        {"[]", "(empty key)"},
        {"[ ]", notFound},
        {"[[play]]", "[Play]"},
        {"[play]]", "Play]"},
        {"[[play]", "[Play"},
        {"[missing] key", notFound + " key"},
        {"[with brackets]", "[b]bold[/b] [play]"},  // a replacement is not localized again
        {"[play\t2]", notFound},                    // tabs and digits make one key
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Localizator::Localize(c.source), c.expected) << c.source;
}

TEST_F(LookupTest, LocalizeOfAnEmptyKeyWithoutEntryGivesTheNotFoundText) {
    // "[]" still counts as a key when the table is empty, so it is replaced and not left standing.
    Localizator::InitStringsHard();
    EXPECT_EQ(Localizator::Localize("a [] b"), "a String not found (dl: True) b");
}

// The pattern that Localize runs finds exactly the keys of the pattern as designers wrote it, on
// every text of a small alphabet of brackets, letters, digits, spaces and punctuation.
TEST(KeyPattern, FindsExactlyTheKeysOfThePatternAsWritten) {
    const engine::text::Regex written(Localizator::KEY_PATTERN_AS_WRITTEN);
    // The pieces are strings, not chars, because several take two or three bytes in UTF-8; picking
    // whole pieces keeps the text well formed.
    const std::vector<std::string> alphabet = {"[", "]", "a", "Z", "_", "7", " ", "\t", "-", ".", "ж", "中", "é",
                                               "\xC2\xA0", "!"};
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced with the
    // same standard library.
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int i = length(random); i > 0; --i) text += alphabet[pick(random)];
        std::vector<std::pair<std::size_t, std::size_t>> expected;
        for (const engine::text::Match& m : written.findAll(text)) expected.emplace_back(m.offset, m.length);
        // ASSERT stops at the first difference; a wrong pattern would otherwise report thousands
        // of texts.
        ASSERT_EQ(Localizator::FindKeys(text), expected) << "text: \"" << text << "\"";
    }
}

// "[" then a long run of word characters that never closes: the pattern as written gives up at a
// small match limit after two dozen letters; the one Localize runs stays under the same limit
// with a hundred thousand.
TEST(KeyPattern, AnUnclosedBracketBeforeALongWordRunCostsOnePass) {
    const engine::text::Regex::Options tight{.matchLimit = 100000};
    EXPECT_THROW(engine::text::Regex(Localizator::KEY_PATTERN_AS_WRITTEN, tight).findAll("[" + std::string(24, 'a') + "-"),
                 engine::text::RegexError);
    const engine::text::Regex used(Localizator::KEY_PATTERN, tight);
    // The runs cover plain letters, spaces before a word, and Cyrillic mixed with spaces and
    // digits. The lambda is called in place and builds the last one: 20000 times 7 characters.
    for (const std::string& run : {std::string(100000, 'a'), std::string(20000, ' ') + "word", [] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "слово 1";
             return s;
         }()}) {
        EXPECT_TRUE(used.findAll("[" + run + "-").empty());
        // The same run with a closing bracket must match once, which shows that the empty result
        // above comes from the dash and not from the length.
        EXPECT_EQ(used.findAll("[" + run + "]").size(), 1u);
    }
}

TEST_F(LookupTest, LocalizeLeavesALongUnclosedLabelAsItIs) {
    const std::string label = "[" + std::string(50000, 'x') + "- and [play]";
    EXPECT_EQ(Localizator::Localize(label), "[" + std::string(50000, 'x') + "- and Play");
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace localization_test
