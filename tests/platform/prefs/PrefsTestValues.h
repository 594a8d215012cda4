#pragma once
// A table of keys and values of every kind, awkward ones included, that the store tests write and
// read back: extremes of the integers and floats, NaN and infinities, empty, Unicode and
// quote-laden texts, and keys that look like SQL.

#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine::test {

struct StoredValue {
    std::string key;
    Preferences::Value value;
};

inline std::vector<StoredValue> sampleValues() {
    using F = std::numeric_limits<float>;
    using I = std::numeric_limits<int>;
    return {
        {"sound", 1},
        {"zero", 0},
        {"negative", -42},
        {"int min", I::min()},
        {"int max", I::max()},
        {"music_vol", 0.5f},
        {"tenth", 0.1f},  // not exact in binary: must come back as the same float
        {"negative zero", -0.0f},
        {"float max", F::max()},
        {"float lowest", F::lowest()},
        {"denormal", F::denorm_min()},
        {"infinity", F::infinity()},
        {"minus infinity", -F::infinity()},
        {"nan", F::quiet_NaN()},
        {"debug_language", std::string("English")},
        {"empty", std::string()},
        {"unicode", std::string("한국어 Ünïcødé ☃ 🎮 \u00e9")},
        {"quotes", std::string("it's \"quoted\"; DROP TABLE preferences; --")},
        {"nul inside", std::string("before\0after", 12)},
        {"long", std::string(100000, 'x')},
        {"it's a \"key\"", std::string("quoted key")},
        {"'); DELETE FROM preferences; --", 13},
        {"ключ 🔑", std::string("unicode key")},
        {"", std::string("empty key")},
    };
}

inline void store(Preferences& prefs, const StoredValue& entry) {
    if (const int* i = std::get_if<int>(&entry.value)) {
        prefs.setInt(entry.key, *i);
    } else if (const float* f = std::get_if<float>(&entry.value)) {
        prefs.setFloat(entry.key, *f);
    } else {
        prefs.setString(entry.key, std::get<std::string>(entry.value));
    }
}

// Floats compare bit for bit (so -0 differs from 0), except that any NaN matches a NaN.
inline void expectStored(const Preferences& prefs, const StoredValue& entry) {
    if (const int* i = std::get_if<int>(&entry.value)) {
        EXPECT_EQ(prefs.getInt(entry.key, *i ^ 1), *i);
    } else if (const float* f = std::get_if<float>(&entry.value)) {
        const float read = prefs.getFloat(entry.key, 12345.0f);
        if (std::isnan(*f)) {
            EXPECT_TRUE(std::isnan(read)) << read;
        } else {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(*f)) << read << " != " << *f;
        }
    } else {
        const std::string& text = std::get<std::string>(entry.value);
        EXPECT_EQ(prefs.getString(entry.key, text + "?"), text);
    }
}

}  // namespace engine::test
