// The JSON tree: what the reader makes of each kind of value, where it reports a fault, its bound
// on nesting, and the writer keeping member order and UTF-8.

#include "platform/json/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine::json {
namespace {

TEST(JsonParse, ScalarsKeepTheirKindAndIntegersStayExact) {
    struct Case {
        const char* text;
        Kind kind;
        bool integer;
    };
    // The spelling decides isInteger, not the value: "1.0" and "1e2" are whole numbers, yet the
    // fraction or exponent makes them non-integers. A number too large for a signed 64-bit integer
    // still parses as a Number, it only loses the integer mark.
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
    // This is 2^53 + 1; a reader that went through a double would give 9007199254740992.
    EXPECT_EQ(parse("9007199254740993").asInteger(), 9007199254740993);  // not representable as a double
    // The lowest value has no positive counterpart, so reading the digits as a signed number and
    // negating afterwards would overflow.
    EXPECT_EQ(parse("-9223372036854775808").asInteger(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse("2.9").asInteger(), 2);
    // asInteger drops a fraction and clamps a value out of range; a plain C++ cast of 1e300 to a
    // 64-bit integer would be undefined.
    EXPECT_EQ(parse("1e300").asInteger(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(parse("\"caf\\u00e9 \xed\x95\x9c\"").asString(), "caf\xc3\xa9 \xed\x95\x9c");
}

TEST(JsonParse, ObjectsKeepMemberOrderAndALaterDuplicateReplacesInPlace) {
    // The second "b" overwrites the value in slot 0, so the size stays 2 and "b" still comes
    // before "a".
    const Value v = parse(R"({"b": 1, "a": [true, null, {"c": "d"}], "b": 2})");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.members()[0].first, "b");
    EXPECT_EQ(v.members()[0].second.asInteger(), 2);
    EXPECT_EQ(v.members()[1].first, "a");
    const Value* a = v.find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->items()[2].find("c")->asString(), "d");
    EXPECT_EQ(v.find("missing"), nullptr);
    EXPECT_EQ(a->find("c"), nullptr);  // not an object
}

TEST(JsonParse, AByteOrderMarkIsSkipped) {
    EXPECT_EQ(parse("\xEF\xBB\xBF{\"a\": 1}").find("a")->asInteger(), 1);
}

TEST(JsonParse, FaultsAreReportedAtTheLineAndColumnOfTheOffendingCharacter) {
    struct Case {
        const char* text;
        std::size_t line;
        std::size_t column;
        const char* reason;  // part of the message
    };
    // Lines and columns count from 1. An overflowing number is reported at its last character:
    // 1e400 fills columns 2 to 6 of "[1e400]", so the column is 6.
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
            // ADD_FAILURE, unlike FAIL, does not return from the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "parsed " << c.text;
        } catch (const ParseError& e) {
            EXPECT_EQ(e.line, c.line) << c.text;
            EXPECT_EQ(e.column, c.column) << c.text;
            const std::string message = e.what();
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
        }
    }
}

TEST(JsonParse, NestingIsBoundedWithoutExhaustingTheStack) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(parse(nested(kMaxDepth)));
    try {
        parse("{\"a[\": \n" + nested(kMaxDepth + 1));
        FAIL() << "parsed nesting deeper than the bound";
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("nesting deeper than"), std::string::npos) << e.what();
        EXPECT_EQ(e.line, 2u);
        EXPECT_EQ(e.column, static_cast<std::size_t>(kMaxDepth));  // the object is one level already
    }
    // The bound has to be checked on the way down; recursing through a million levels first could
    // exhaust the stack.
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
    EXPECT_THROW((void)Value().items(), std::logic_error);
    EXPECT_THROW((void)Value(1).members(), std::logic_error);
    EXPECT_THROW((void)Value(true).asString(), std::logic_error);
    // size is the lenient accessor: a scalar has 0 elements, where items and members throw.
    EXPECT_EQ(Value(3).size(), 0u);
}

TEST(JsonWrite, KeepsOrderKindsAndUtf8AndReadsBackEqual) {
    Value v;
    v.set("z", 1);
    // set returns a reference to the stored member, so the pushes below change v itself.
    Value& list = v.set("a", Value::array());
    list.push(2.5);
    list.push(nullptr);
    list.push(true);
    v.set("text", "\"q\" \xed\x95\x9c\n");
    v.set("z", std::int64_t{-7});  // replaces in place
    const std::string compact = write(v);
    // Quotes and the newline are escaped, while the UTF-8 bytes go out as they are.
    EXPECT_EQ(compact, "{\"z\":-7,\"a\":[2.5,null,true],\"text\":\"\\\"q\\\" \xed\x95\x9c\\n\"}");
    EXPECT_EQ(parse(compact), v);
    // The second argument is the indent per level; without it, the text has no added whitespace.
    EXPECT_EQ(write(parse("{\"b\":1,\"a\":2}"), 2), "{\n  \"b\": 1,\n  \"a\": 2\n}");
    EXPECT_EQ(write(Value(std::int64_t{9007199254740993})), "9007199254740993");
}

}  // namespace
}  // namespace engine::json
