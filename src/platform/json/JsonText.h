#pragma once
// Edits of a JSON text that keep everything else of it as it was written: its layout, its order,
// its other values. A level designer's file stays theirs when a tool changes one value in it.
//
//   std::string text = readFile("arena.json");
//   text = json::setMember(text, "/objects/3/components/0/fields", "speed", "2.5");
//   // only the text of "speed" changed (or "speed": 2.5 was added as the last member)
//
// Places are JSON pointers (RFC 6901: "/objects/3/name", "" for the whole text). The text must be
// valid JSON; a pointer that leads nowhere, or to something that is not an object where a member
// is set, throws json::ParseError naming the place.

#include "platform/json/Json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::json {

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the value's last character
};

// Where the value at `pointer` is written in `text`, or none when nothing is there.
std::optional<Span> findValue(std::string_view text, std::string_view pointer);

// Sets member `key` of the object at `objectPointer` to `valueText` (JSON text): its value's text
// is replaced when the member exists, otherwise the member is added after the last one, on a line
// of its own when the object's members are one a line.
std::string setMember(std::string_view text, std::string_view objectPointer, std::string_view key, std::string_view valueText);

// A value written as a person writes it in a scene file: [1, 0, 2.5], {"a": 1}, numbers in the
// shortest form that reads back as the same 32-bit float.
std::string writeReadable(const Value& value);

}  // namespace engine::json
