// The regular-expression wrapper: Unicode classes, look-around, the iteration of findAll, limits
// and faults.

#include "platform/text/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace engine::text {
namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

Spans spansOf(const Regex& re, std::string_view subject) {
    Spans spans;
    for (const Match& m : re.findAll(subject)) spans.emplace_back(m.offset, m.length);
    return spans;
}

std::vector<std::string> textsOf(const Regex& re, std::string_view subject) {
    std::vector<std::string> texts;
    for (const Match& m : re.findAll(subject)) texts.emplace_back(m.text(subject));
    return texts;
}

TEST(Regex, WordAndSpaceClassesAreUnicode) {
    struct Case {
        const char* pattern;
        const char* subject;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {R"(\w+)", "play играть 遊ぶ 플레이 café_2", {"play", "играть", "遊ぶ", "플레이", "café_2"}},
        {R"(\d+)", "1 ٣ 42", {"1", "٣", "42"}},                          // Arabic-Indic three
        {R"(\s+)", "a\xC2\xA0" "b\t c", {"\xC2\xA0", "\t "}},              // no-break space
        {R"(\W+)", "a-b—c", {"-", "—"}},
    };
    for (const Case& c : cases) EXPECT_EQ(textsOf(Regex(c.pattern), c.subject), c.expected) << c.pattern;
}

TEST(Regex, LookBehindAndLookAhead) {
    const Regex key(R"((?<=\[)\w+(?=\]))");
    EXPECT_EQ(textsOf(key, "x [a] [b [c] d] [e"), (std::vector<std::string>{"a", "c"}));
    // search from an offset still sees the text before it
    const auto m = key.search("[abc]", 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->offset, 1u);
    EXPECT_EQ(m->length, 3u);
    EXPECT_FALSE(key.search("[abc]", 2));  // "bc" is not preceded by "["
    EXPECT_FALSE(key.search("[abc]", 99));
}

TEST(Regex, FindAllStepsOverEmptyMatchesAsPerlDoes) {
    EXPECT_EQ(spansOf(Regex("a*"), "baaac"), (Spans{{0, 0}, {1, 3}, {4, 0}, {5, 0}}));
    EXPECT_EQ(spansOf(Regex("x*"), ""), (Spans{{0, 0}}));
    // After an empty match the next position moves by a whole character, not a byte.
    EXPECT_EQ(spansOf(Regex("(?=.)|ж"), "жж"), (Spans{{0, 0}, {0, 2}, {2, 0}, {2, 2}}));
    EXPECT_TRUE(Regex("z").findAll("abc").empty());
}

TEST(Regex, GroupsReportTheirSpansOrNone) {
    const auto m = Regex(R"((a)|(b)(c)?)").search("xb");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->groups.size(), 3u);
    EXPECT_FALSE(m->groups[0]);
    ASSERT_TRUE(m->groups[1]);
    EXPECT_EQ(*m->groups[1], (Span{1, 1}));
    EXPECT_FALSE(m->groups[2]);
}

TEST(Regex, CaselessOption) {
    EXPECT_TRUE(Regex("ИГРА", {.caseless = true}).contains("игра"));
    EXPECT_FALSE(Regex("ИГРА").contains("игра"));
}

TEST(Regex, InvalidUtf8SubjectIsSearchedWithoutFailing) {
    const std::string subject = "ok \xFF\xFE [key] \xC3";
    EXPECT_EQ(textsOf(Regex(R"(\w+)"), subject), (std::vector<std::string>{"ok", "key"}));
}

TEST(Regex, PatternThatDoesNotCompileNamesItself) {
    try {
        Regex bad("(unclosed");
        FAIL() << "compiled";
    } catch (const RegexError& e) {
        EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos) << e.what();
    }
}

// The classic nested repeat backtracks exponentially when the match fails at the end; the search
// gives up at the match limit instead of hanging, and says so.
TEST(Regex, SearchThatExceedsTheMatchLimitThrows) {
    const Regex nested(R"((\w*\s*\d*)*(?=\]))", {.matchLimit = 100000});
    const std::string subject = "[" + std::string(24, 'a') + "-";
    EXPECT_THROW(nested.findAll(subject), RegexError);
    // A possessive run does the same work in one pass and stays far below the same limit.
    const Regex possessive(R"([\w\s]*+(?=\]))", {.matchLimit = 100000});
    EXPECT_NO_THROW(possessive.findAll("[" + std::string(100000, 'a') + "-"));
}

TEST(Regex, MovesKeepTheCompiledPattern) {
    Regex a(R"(\d)");
    Regex b = std::move(a);
    EXPECT_EQ(b.pattern(), R"(\d)");
    EXPECT_TRUE(b.contains("x1"));
}

}  // namespace
}  // namespace engine::text
