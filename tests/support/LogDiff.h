#pragma once
// Where two logs of a run part, for a test's failure message: the first line that differs, with
// the lines around it; empty when the logs are the same.

#include <string>
#include <vector>

namespace engine::test {

inline std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "";
    std::string out = "line " + std::to_string(i) + ":";
    for (std::size_t k = i >= 2 ? i - 2 : 0; k < i + 3; ++k)
        out += "\n  " + (k < a.size() ? a[k] : "(end)") + "  |  " + (k < b.size() ? b[k] : "(end)");
    return out;
}

}  // namespace engine::test
