// Edits of JSON text that keep the rest of a designer's file exactly as it was written.

#include "platform/json/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::json {
namespace {

// A scene file as designers lay them out: members one a line, some lists on one line.
const char* kScene = R"({"objects": [
  {
    "name": "Floor",
    "position": [0, 0, 0],
    "components": [{"type": "MeshRenderer", "fields": {"shape": "plane", "color": [0.4, 0.4, 0.4]}}]
  },
  {
    "name": "Sentry \"A\"",
    "position": [1, 0, 5],
    "components": [
      {"type": "Spinner", "fields": {
        "degreesPerSecond": [0, 45, 0]
      }},
      {"type": "Patrol"}
    ]
  }
]}
)";

TEST(JsonTextFind, PointersLeadToTheValuesWrittenThere) {
    const std::string text = kScene;
    struct Case {
        const char* pointer;
        const char* value;  // nullptr: nothing there
    };
    // Expected values are the raw text, with quotes and escapes as written, not decoded strings.
    // The nullptr rows cover an index past the end, a missing key, an index that is not a number,
    // and a step into a string.
    const Case cases[] = {
        {"/objects/0/name", "\"Floor\""},
        {"/objects/1/name", "\"Sentry \\\"A\\\"\""},
        {"/objects/1/position", "[1, 0, 5]"},
        {"/objects/0/components/0/fields/color", "[0.4, 0.4, 0.4]"},
        {"/objects/1/components/1", "{\"type\": \"Patrol\"}"},
        {"/objects/1/components/0/fields/degreesPerSecond/1", "45"},
        {"/objects/2", nullptr},
        {"/objects/1/rotation", nullptr},
        {"/objects/x", nullptr},
        {"/objects/0/name/0", nullptr},
    };
    for (const Case& c : cases) {
        const auto span = findValue(text, c.pointer);
        if (!c.value) {
            EXPECT_FALSE(span) << c.pointer;
            continue;
        }
        ASSERT_TRUE(span) << c.pointer;
        // The span is half open, with end one past the last character, so end - begin is the
        // length of the value.
        EXPECT_EQ(text.substr(span->begin, span->end - span->begin), c.value) << c.pointer;
    }
}

TEST(JsonTextSetMember, ReplacesOnlyTheValueText) {
    const std::string text = kScene;
    const std::string out = setMember(text, "/objects/1", "position", "[4, 0, 5]");
    std::string expected = text;
    // The 9 is the length of "[1, 0, 5]", which occurs once in the scene, so this builds the
    // wanted text without using setMember().
    expected.replace(expected.find("[1, 0, 5]"), 9, "[4, 0, 5]");
    EXPECT_EQ(out, expected);
    // Old and new value have the same length, so the value followed by its line break and closing
    // braces must be found at the same offset as before the edit.
    EXPECT_EQ(setMember(out, "/objects/1/components/0/fields", "degreesPerSecond", "[0, 90, 0]").find("[0, 90, 0]\n      }}"),
              expected.find("[0, 45, 0]\n      }}"));
}

TEST(JsonTextSetMember, AddsAMissingMemberLaidOutAsItsNeighbours) {
    const std::string text = kScene;
    struct Case {
        const char* object;
        const char* key;
        const char* value;
        const char* expectedAround;  // the text the addition makes
    };
    const Case cases[] = {
        // Members one a line: the new one on a line of its own, indented as the one before.
        {"/objects/1", "rotation", "[0, 90, 0]",
         "      {\"type\": \"Patrol\"}\n    ],\n    \"rotation\": [0, 90, 0]\n  }"},
        {"/objects/1/components/0/fields", "speed", "2", "\"degreesPerSecond\": [0, 45, 0],\n        \"speed\": 2\n      }}"},
        // Members on one line: after the last, on the same line.
        {"/objects/0/components/0/fields", "texture", "\"Image/crate\"",
         "\"color\": [0.4, 0.4, 0.4], \"texture\": \"Image/crate\"}"},
        {"/objects/1/components/1", "fields", "{\"speed\": 3}", "{\"type\": \"Patrol\", \"fields\": {\"speed\": 3}}"},
    };
    for (const Case& c : cases) {
        const std::string out = setMember(text, c.object, c.key, c.value);
        EXPECT_NE(out.find(c.expectedAround), std::string::npos) << c.key << ":\n" << out;
        EXPECT_EQ(parse(out).find("objects")->items().size(), 2u) << "still JSON";
        // Nothing but one inserted piece: take it out and the original is back.
        ASSERT_GT(out.size(), text.size());
        // Finds the first byte that differs; cutting the size difference out from there must
        // restore the original. With "ab" turned into "aXb", first is 1 and removing one byte
        // gives "ab". This also holds when the inserted piece begins like the text it pushed back,
        // as first then merely lands later.
        std::size_t first = 0;
        while (first < text.size() && out[first] == text[first]) ++first;
        EXPECT_EQ(out.substr(0, first) + out.substr(first + (out.size() - text.size())), text) << c.key;
    }
    // An empty pointer means the outermost value. An object without members gets no comma, and
    // whether its braces stand on one line or two decides if the new member gets a line of its
    // own.
    EXPECT_EQ(setMember("{}", "", "a", "1"), "{\"a\": 1}");
    EXPECT_EQ(setMember("{\n}", "", "a", "1"), "{\n  \"a\": 1\n}");
}

TEST(JsonTextSetMember, RefusesAPlaceThatIsNotAnObject) {
    // An object that does not exist is not created, and an array takes no named member; both end
    // in ParseError.
    EXPECT_THROW(setMember(kScene, "/objects/5", "name", "\"X\""), ParseError);
    EXPECT_THROW(setMember(kScene, "/objects/0/position", "x", "1"), ParseError);
}

TEST(JsonTextWriteReadable, WritesValuesAsADesignerWouldAndFloatsInTheirShortestForm) {
    struct Case {
        Value value;
        const char* text;
    };
    Value binding = Value::object();
    binding.set("target", "Door");
    binding.set("operation", "Open");
    Value list = Value::array();
    // Widened to double, 0.1f is about 0.10000000149. The writer is expected to give "0.1", the
    // shortest decimal that leads back to the same float, and not the digits of the double.
    list.push(static_cast<double>(0.1f));
    list.push(2);
    list.push(-0.5);
    const Case cases[] = {
        {Value(static_cast<double>(0.1f)), "0.1"},
        {Value(static_cast<double>(0.62f)), "0.62"},
        {Value(2.5), "2.5"},
        {Value(std::int64_t{7}), "7"},
        {Value(true), "true"},
        {Value("say \"hi\""), "\"say \\\"hi\\\"\""},
        {list, "[0.1, 2, -0.5]"},
        {binding, "{\"target\": \"Door\", \"operation\": \"Open\"}"},
        {Value(), "null"},
    };
    // The comparison is exact, so it also fixes the spacing: one space after each comma and colon,
    // and none inside the brackets.
    for (const Case& c : cases) EXPECT_EQ(writeReadable(c.value), c.text);
}

}  // namespace
}  // namespace engine::json
