#pragma once
// Keys as fields of components: a scene file names a key by its name or by its number, and a
// number that is no key is refused, as a name that is none is.
//
//   {"type": "VoLoggerConsole", "fields": {"toggleKey": "BackQuote"}}   // or 96
//
// Include this header wherever a component with an engine::KeyCode field is declared, so that
// every registration of such a field reads it this way.

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

#include <cstdint>
#include <limits>
#include <string>

namespace engine {

template <>
struct FieldTraits<KeyCode> {
    static constexpr const char* kind = "name or number";
    static void read(const json::Value& v, KeyCode& out, ReferenceResolver&) {
        if (v.isString()) {
            const auto key = parseKeyName(v.asString());
            if (!key || *key == KeyCode::None)
                throw FieldError("unknown key name \"" + v.asString() + "\" (one of: " + keyNameList() + ")");
            out = *key;
            return;
        }
        if (!v.isNumber() || !v.isInteger()) detail::wrongKind(kind, v);
        const std::int64_t number = v.asInteger();
        const auto key = number >= 0 && number <= std::numeric_limits<int>::max() ? keyFromNumber(static_cast<int>(number))
                                                                                 : std::nullopt;
        if (!key || *key == KeyCode::None)
            throw FieldError("unknown key number " + std::to_string(number) + " (a key's number, or one of: " + keyNameList() + ")");
        out = *key;
    }
    static json::Value write(KeyCode key) { return static_cast<std::int64_t>(key); }
};

}  // namespace engine
