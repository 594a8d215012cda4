/*
 * Finds the known name nearest to a mistyped one and words it as a hint. didYouMean formats what
 * closestName picks, and closestName ranks the names by editDistance.
 */
#include "platform/core/Spelling.h"

#include <algorithm>

namespace engine {

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Optimal string alignment distance, case folded.
std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the distance between the first i characters of a and the first j of b.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two swapped neighbours cost one edit, not two: "Rigdi" to "Rigid" is 1.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

std::optional<std::string> closestName(std::string_view typed, const std::vector<std::string>& known) {
    // 5 characters allow 1 edit, 8 allow 2, 12 or more allow 3.
    const std::size_t limit = std::clamp<std::size_t>(typed.size() / 3, 1, 3);
    std::optional<std::string> best;
    std::size_t bestDistance = limit + 1;
    for (const std::string& name : known) {
        // Only an exact match is skipped; a name differing just in case has distance 0 and wins.
        if (name == typed) continue;
        const std::size_t d = editDistance(typed, name);
        // Strictly less, so the earlier name wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

std::string didYouMean(std::string_view typed, const std::vector<std::string>& known) {
    const auto guess = closestName(typed, known);
    return guess ? " (did you mean \"" + *guess + "\"?)" : "";
}

}  // namespace engine
