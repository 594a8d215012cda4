/*
 * Formats floats with std::to_chars, which ignores the locale and adds no terminator.
 */
#include "audio/AudioText.h"

#include <charconv>

namespace Audio {

std::string floatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace Audio
