#pragma once
// How the audio components write numbers and flags in their log lines: a float in its shortest
// decimal form ("0.5", "1.5", "0"), a flag as "True" or "False".

#include <string>

namespace Audio {

std::string floatText(float value);
inline std::string flagText(bool value) { return value ? "True" : "False"; }

}  // namespace Audio
