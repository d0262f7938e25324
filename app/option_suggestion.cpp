#include "app/option_suggestion.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace {

std::string Folded(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of('-'), text.size()));
  text = text.substr(0, text.find('='));  // --center=1000
  std::string folded(text);
  for (char& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return folded;
}

// Edits from a to b, a swap of neighbours counting as one (optimal string
// alignment): center and centre are one apart, not two.
std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestOption(std::string_view argument,
                                         const std::vector<std::string>& long_names) {
  const std::string typed = Folded(argument);
  if (typed.empty()) return std::nullopt;
  std::optional<std::string> nearest;
  std::size_t nearest_distance = 0;
  for (const std::string& name : long_names) {
    // Two slips in a short name leave little of it: "--log" is not "--png".
    const std::size_t allowed = name.size() <= 4 ? 1 : 2;
    const std::size_t distance = Distance(typed, Folded(name));
    if (distance <= allowed && (!nearest || distance < nearest_distance)) {
      nearest = "--" + name;
      nearest_distance = distance;
    }
  }
  return nearest;
}
