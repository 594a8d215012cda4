// The JSON tree: what the reader makes of each kind of value, where it reports a fault, its bound
// on nesting, and the writer keeping member order and UTF-8.

#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine::json {
namespace {

// parse() reads well-formed text with a reader of its own and hands the library the rest: both
// must give the same tree (kinds, values, integer exactness, member order, every value's line) or
// the same error at the same place.
void expectSameTree(const Value& a, const Value& b, const std::string& where) {
    // A differing kind ends this call at once, because the accessors below throw when asked for a
    // kind the value does not have. ASSERT_EQ returns only from the current call, so a caller that
    // is walking siblings still compares the next one.
    ASSERT_EQ(a.kind(), b.kind()) << where;
    EXPECT_EQ(a.line(), b.line()) << where;
    switch (a.kind()) {
        case Kind::Null: break;
        case Kind::Bool: EXPECT_EQ(a.asBool(), b.asBool()) << where; break;
        case Kind::Number:
            EXPECT_EQ(a.isInteger(), b.isInteger()) << where;
            if (a.isInteger()) {
                EXPECT_EQ(a.asInteger(), b.asInteger()) << where;
            } else {
                // EXPECT_EQ holds 0.0 and -0.0 to be equal, so the sign is compared on its own;
                // otherwise a reader that loses the minus of "-0.0" would pass.
                EXPECT_EQ(std::signbit(a.asNumber()), std::signbit(b.asNumber())) << where;
                EXPECT_EQ(a.asNumber(), b.asNumber()) << where;
            }
            break;
        case Kind::String: EXPECT_EQ(a.asString(), b.asString()) << where; break;
        case Kind::Array:
            // The loop indexes both arrays by the size of a, so unequal sizes must stop here
            // before b is read past its end.
            ASSERT_EQ(a.size(), b.size()) << where;
            for (std::size_t i = 0; i < a.size(); ++i) expectSameTree(a.items()[i], b.items()[i], where + "[" + std::to_string(i) + "]");
            break;
        case Kind::Object:
            ASSERT_EQ(a.size(), b.size()) << where;
            // Members are compared by position rather than looked up by key, so the same members
            // in another order count as a difference. The label grows with each step: "[0]" inside
            // member "b" is reported as ".b[0]" after the outer label.
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a.members()[i].first, b.members()[i].first) << where;
                expectSameTree(a.members()[i].second, b.members()[i].second, where + "." + a.members()[i].first);
            }
            break;
    }
}

// Runs one text through parse() and parseThroughLibrary() and compares the outcomes, trees with
// trees and errors with errors. Only ParseError is caught, so an exception of another type from
// either reader escapes and fails the test.
void expectBothReadersAgree(std::string_view text, const std::string& where) {
    std::optional<Value> ours, library;
    std::optional<ParseError> oursError, libraryError;
    try {
        ours = parse(text);
    } catch (const ParseError& e) {
        oursError = e;
    }
    try {
        library = parseThroughLibrary(text);
    } catch (const ParseError& e) {
        libraryError = e;
    }
    // Past this check both readers succeeded or both failed. An empty value means that its catch
    // block ran, which is why the else branch may dereference both errors.
    ASSERT_EQ(ours.has_value(), library.has_value()) << where;
    if (ours) {
        expectSameTree(*ours, *library, where);
    } else {
        EXPECT_STREQ(oursError->what(), libraryError->what()) << where;
        EXPECT_EQ(oursError->line, libraryError->line) << where;
        EXPECT_EQ(oursError->column, libraryError->column) << where;
    }
}

TEST(JsonParse, TheFastReaderAndTheLibraryAgreeOnEdgeCases) {
    const char* cases[] = {
        "{\n  \"a\": 1,\n  \"b\": [\n    2.5,\n    {\"c\": null}\n  ],\n  \"a\": \"again\"\n}\n",
        "[1,\n-0,\n-0.0,\n1E+2,\n1e-400,\n1e400,\n9223372036854775807,\n9223372036854775808,\n-9223372036854775808,\n"
        "-9223372036854775809,\n18446744073709551616,\n0.1]",
        "\"\\u00e9\\u4e2d\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\\u0000\"",
        "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"",
        "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83dx\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE0\x80\xAF\"",
        "\"\x01\"", "\"a\nb\"", "[1,]", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[+1]", "[-]", "[1e]", "truex", "[true false]",
        "\xEF\xBB\xBF{}", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "", "   ", "{} {}", "{\"a\" 1}", "{1:2}", "[\"a\"\n,\n\"b\"\n]\n\n",
        " \t\r\n[ \t\r\n1 \t\r\n] \t\r\n", "nul", "[nan]", "\"\\x\"", "\"\\u12\"", "\"abc",
    };
    // PrintToString quotes and escapes the text, which keeps control characters and broken UTF-8
    // readable in a failure message.
    for (const char* text : cases) expectBothReadersAgree(text, testing::PrintToString(std::string(text)));
    // Nesting at the bound and one past it.
    for (const int depth : {kMaxDepth, kMaxDepth + 1})
        expectBothReadersAgree(std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'),
                               "depth " + std::to_string(depth));
}

// Every JSON file the project ships or feeds its fuzzers (the JSON test suite among them).
TEST(JsonParse, TheFastReaderAndTheLibraryAgreeOnEveryJsonFileOfTheProject) {
    namespace fs = std::filesystem;
    // Missing folders are skipped below, so without this count the test would pass even if it had
    // found nothing to compare.
    int files = 0;
    for (const char* folder : {"fuzz/corpus/json", "fuzz/corpus/scene_file", "fuzz/corpus/scene_template", "games", "tests/fixture"}) {
        const fs::path root = fs::path(GAME_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            // Files under fuzz/ are read whatever their extension; from the other folders only
            // .json files are taken.
            const bool corpus = std::string(folder).starts_with("fuzz/");
            if (!corpus && entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            expectBothReadersAgree(text.str(), entry.path().string());
            ++files;
        }
    }
    EXPECT_GT(files, 100);  // the corpus was found
}

TEST(JsonParse, ScalarsKeepTheirKindAndIntegersStayExact) {
    struct Case {
        const char* text;
        Kind kind;
        bool integer;
    };
    // The spelling decides whether a number is an integer, not its value: "1.0" and "1e2" are
    // whole but have a fraction or an exponent, so isInteger() is false for them.
    const Case cases[] = {
        {"null", Kind::Null, false},        {"true", Kind::Bool, false},     {"\"x\"", Kind::String, false},
        {"0", Kind::Number, true},          {"-12", Kind::Number, true},     {"1.0", Kind::Number, false},
        {"1e2", Kind::Number, false},       {"[]", Kind::Array, false},      {"{}", Kind::Object, false},
        {"18446744073709551615", Kind::Number, false},  // above the 64-bit signed range
    };
    for (const Case& c : cases) {
        const Value v = parse(c.text);
        EXPECT_EQ(v.kind(), c.kind) << c.text;
        EXPECT_EQ(v.isInteger(), c.integer) << c.text;
    }
    // This is 2^53 + 1; a detour through double would turn it into 9007199254740992.
    EXPECT_EQ(parse("9007199254740993").asInteger(), 9007199254740993);  // not representable as a double
    EXPECT_EQ(parse("-9223372036854775808").asInteger(), std::numeric_limits<std::int64_t>::min());
    // On a number that is not an integer, asInteger() drops the fraction, and the next line shows
    // that it clamps to the 64-bit range, where a plain cast of 1e300 would be undefined.
    EXPECT_EQ(parse("2.9").asInteger(), 2);
    EXPECT_EQ(parse("1e300").asInteger(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(parse("\"caf\\u00e9 \xed\x95\x9c\"").asString(), "caf\xc3\xa9 \xed\x95\x9c");
}

TEST(JsonParse, ObjectsKeepMemberOrderAndALaterDuplicateReplacesInPlace) {
    // The second "b" overwrites the value 1 with 2 but keeps the first one's place, so there are
    // two members, in the order b, a.
    const Value v = parse(R"({"b": 1, "a": [true, null, {"c": "d"}], "b": 2})");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.members()[0].first, "b");
    EXPECT_EQ(v.members()[0].second.asInteger(), 2);
    EXPECT_EQ(v.members()[1].first, "a");
    const Value* a = v.find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->items()[2].find("c")->asString(), "d");
    EXPECT_EQ(v.find("missing"), nullptr);
    // On an array find() gives nullptr instead of throwing, unlike items() and members(), which
    // throw on the wrong kind.
    EXPECT_EQ(a->find("c"), nullptr);  // not an object
}

TEST(JsonParse, AByteOrderMarkIsSkipped) {
    // The tree is a temporary that lives to the end of this full expression, so the pointer from
    // find() has to be used within it.
    EXPECT_EQ(parse("\xEF\xBB\xBF{\"a\": 1}").find("a")->asInteger(), 1);
}

TEST(JsonParse, FaultsAreReportedAtTheLineAndColumnOfTheOffendingCharacter) {
    struct Case {
        const char* text;
        std::size_t line;
        std::size_t column;
        const char* reason;  // part of the message
    };
    // Lines and columns count from 1. An overflowing number is reported at its last character: in
    // "[1e400]" the number fills columns 2 to 6, so the column is 6.
    const Case cases[] = {
        {"[1,]", 1, 4, "unexpected ']'"},
        {"[\n  {\"time\": 1,}\n]", 2, 14, "unexpected '}'"},
        {"{\"a\" 1}", 1, 6, "expected ':'"},
        {"[1, 2", 1, 6, "unexpected end of input"},  // one past the end
        {"", 1, 1, "unexpected end of input"},
        {"nul", 1, 4, "invalid literal"},  // where the input ran out
        {"[1] 2", 1, 5, "expected end of input"},
        {"\"\xff\"", 1, 2, "invalid string"},
        {"[1e400]", 1, 6, "number overflow parsing '1e400'"},
        {"{\"speed\":\n -1E+999}", 2, 8, "number overflow parsing '-1E+999'"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            // Reached only when parse() accepts the text. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "parsed " << c.text;
        } catch (const ParseError& e) {
            EXPECT_EQ(e.line, c.line) << c.text;
            EXPECT_EQ(e.column, c.column) << c.text;
            const std::string message = e.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            // The message has to give the reason in plain words, without an exception identifier
            // in front of it.
            EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
        }
    }
}

TEST(JsonParse, EveryValueKnowsTheLineItStandsOn) {
    // Members stand on their key's line; a number at the end of its line is not taken for the
    // next one (the reader looks one character past it).
    const std::string text =
        "{\"objects\": [\n"        // 1
        "  {\"name\": \"X\",\n"     // 2
        "   \"speed\":\n"           // 3
        "      4,\n"                // 4
        "   \"list\": [1,\n"        // 5
        "      2\n"                 // 6
        "   ], \"ok\": true\r\n"     // 7
        "  },\n"                    // 8
        "  null\n"                  // 9
        "]}";                        // 10
    const Value v = parse(text);
    const Value& objects = *v.find("objects");
    EXPECT_EQ(v.line(), 1u);
    EXPECT_EQ(objects.line(), 1u);
    const Value& x = objects.items()[0];
    EXPECT_EQ(x.line(), 2u);
    EXPECT_EQ(x.find("name")->line(), 2u);
    EXPECT_EQ(x.find("speed")->line(), 3u);  // the key's line
    EXPECT_EQ(x.find("list")->line(), 5u);
    EXPECT_EQ(x.find("list")->items()[0].line(), 5u);
    EXPECT_EQ(x.find("list")->items()[1].line(), 6u);
    EXPECT_EQ(x.find("ok")->line(), 7u);
    EXPECT_EQ(objects.items()[1].line(), 9u);
    EXPECT_EQ(parse("[\n7\n]").items()[0].line(), 2u);
    EXPECT_EQ(parse("12").line(), 1u);
    EXPECT_EQ(Value(3).line(), 0u);  // made by code
    EXPECT_EQ(parse("[1,\n2]"), parse("[1, 2]"));  // lines do not count in comparisons
}

TEST(JsonParse, NestingIsBoundedWithoutExhaustingTheStack) {
    // Builds arrays inside one another, so nested(3) is "[[[]]]".
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The bound is inclusive: exactly kMaxDepth levels are still accepted.
    EXPECT_NO_THROW(parse(nested(kMaxDepth)));
    try {
        parse("{\"a[\": \n" + nested(kMaxDepth + 1));
        FAIL() << "parsed nesting deeper than the bound";
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("nesting deeper than"), std::string::npos) << e.what();
        EXPECT_EQ(e.line, 2u);
        EXPECT_EQ(e.column, static_cast<std::size_t>(kMaxDepth));  // the object is one level already
    }
    // A million levels have to end in an ordinary ParseError; a reader that recursed for each of
    // them could run out of stack and take the whole test program down.
    EXPECT_THROW(parse(nested(1000000)), ParseError);
}

TEST(JsonValue, AccessorsOfTheWrongKindThrowNamingBothKinds) {
    const Value text("a");
    try {
        (void)text.asNumber();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "JSON value is string, not number");
    }
    // A default-constructed Value is null, so it has no items to give.
    EXPECT_THROW((void)Value().items(), std::logic_error);
    EXPECT_THROW((void)Value(1).members(), std::logic_error);
    EXPECT_THROW((void)Value(true).asString(), std::logic_error);
    // size() is the exception among these accessors: for a number it answers 0 instead of
    // throwing.
    EXPECT_EQ(Value(3).size(), 0u);
}

TEST(JsonWrite, KeepsOrderKindsAndUtf8AndReadsBackEqual) {
    Value v;
    v.set("z", 1);
    // set() returns a reference to the stored member, so the pushes below fill the array inside v
    // and not a copy.
    Value& list = v.set("a", Value::array());
    list.push(2.5);
    list.push(nullptr);
    list.push(true);
    v.set("text", "\"q\" \xed\x95\x9c\n");
    v.set("z", std::int64_t{-7});  // replaces in place
    const std::string compact = write(v);
    // "z" still comes first although it was set again last. Quotes and the line break are escaped,
    // while the UTF-8 bytes are written as they are.
    EXPECT_EQ(compact, "{\"z\":-7,\"a\":[2.5,null,true],\"text\":\"\\\"q\\\" \xed\x95\x9c\\n\"}");
    EXPECT_EQ(parse(compact), v);
    // The second argument is the number of spaces per level; with it each member gets its own
    // line, and no line break follows the closing brace.
    EXPECT_EQ(write(parse("{\"b\":1,\"a\":2}"), 2), "{\n  \"b\": 1,\n  \"a\": 2\n}");
    EXPECT_EQ(write(Value(std::int64_t{9007199254740993})), "9007199254740993");
}

}  // namespace
}  // namespace engine::json
