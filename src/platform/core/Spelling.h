#pragma once
// "Did you mean" for names a person typed: the known name closest to a misspelt one.
//
//   if (auto guess = engine::closestName("Rigid", registry().names())) message += " (did you mean \"" + *guess + "\"?)";
//
// Closeness is the edit distance (insert, delete, change or swap two neighbours), compared without
// regard to ASCII case; a name is offered only when it is within a third of the typed name's length
// (at least one edit, at most three), so a wild guess is not offered as a fix.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::size_t editDistance(std::string_view a, std::string_view b);
std::optional<std::string> closestName(std::string_view typed, const std::vector<std::string>& known);
// " (did you mean "X"?)" or nothing.
std::string didYouMean(std::string_view typed, const std::vector<std::string>& known);

}  // namespace engine
