/*
 * Holds a station's details as text and decides which text may go in. One table ties each key to
 * its member, and setting, checking and listing all walk it, so its order is also the order of the
 * comment lines and of the problems told. ValueProblem holds the rules for values: SetStationValue
 * asks it before storing, and StationProblem asks it again about what is stored, which also finds
 * a code that was never given.
 */
#include "analysis/station_settings.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "dsp/extended.h"
#include "dsp/number_text.h"

namespace {

struct Key {
  std::string_view name;
  std::string StationSettings::*value;
};

constexpr Key kKeys[] = {
    {"code", &StationSettings::code},
    {"observer", &StationSettings::observer},
    {"country", &StationSettings::country},
    {"city", &StationSettings::city},
    {"latitude", &StationSettings::latitude},
    {"longitude", &StationSettings::longitude},
    {"locator", &StationSettings::locator},
    {"frequency", &StationSettings::frequency},
    {"antenna", &StationSettings::antenna},
    {"azimuth", &StationSettings::azimuth},
    {"elevation", &StationSettings::elevation},
    {"preamplifier", &StationSettings::preamplifier},
    {"receiver", &StationSettings::receiver},
    {"frequency_standard", &StationSettings::frequency_standard},
    {"computer", &StationSettings::computer},
    {"email", &StationSettings::email},
    {"remarks", &StationSettings::remarks},
};

constexpr std::size_t kLongestCode = 40;

// Plain ranges instead of isalnum keep the answer the same in every locale, and a negative char is
// simply refused.
bool CodeCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// "" when the value suits the key, else the line.
std::string ValueProblem(std::string_view name, std::string_view value) {
  const std::string key = "station_" + std::string(name);
  for (const char c : value) {
    // Where char is signed, the bytes of UTF-8 letters are negative; compared directly they would
    // count as below 0x20 and be refused.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '[' || c == ']')
      return key + ": control characters and [ ] are not allowed in a value";
  }
  if (name == "code") {
    // Needed before the loop, which would find nothing wrong with an empty code.
    if (value.empty() || value.size() > kLongestCode) return key + ": 1 to 40 characters";
    for (const char c : value) {
      if (!CodeCharacter(c))
        return key + " \"" + std::string(value) +
               "\": letters, digits, - and _ only (it names the counts file)";
    }
    return {};
  }
  struct Range {
    std::string_view name;
    Extended low, high;
    bool high_open;
  };
  // Azimuth leaves out its upper end because 360 is the same direction as 0: 359.9 passes, 360
  // does not. The others include both ends.
  constexpr Range kRanges[] = {{"latitude", -90, 90, false},
                               {"longitude", -180, 180, false},
                               {"azimuth", 0, 360, true},
                               {"elevation", -90, 90, false}};
  for (const Range& range : kRanges) {
    // An empty value passes, so a coordinate or angle can be cleared again.
    if (name != range.name || value.empty()) continue;
    const std::optional<Extended> number = ParseFloat(value, ".", false);
    const bool in_range = number && *number >= range.low &&
                          (range.high_open ? *number < range.high : *number <= range.high);
    if (!in_range)
      return key + " \"" + std::string(value) + "\" is not a number from " +
             FormatGeneral(range.low) + " to " + FormatGeneral(range.high) + " (degrees)";
  }
  return {};
}

}  // namespace

// substr shortens its length to what is there, so a key shorter than the prefix just compares
// unequal.
bool IsStationKey(std::string_view key) {
  if (key.substr(0, 8) == "station_") key.remove_prefix(8);
  return std::any_of(std::begin(kKeys), std::end(kKeys),
                     [key](const Key& known) { return known.name == key; });
}

std::string SetStationValue(StationSettings& station, std::string_view key,
                            std::string_view value) {
  std::string_view name = key;
  if (name.substr(0, 8) == "station_") name.remove_prefix(8);
  for (const Key& known : kKeys) {
    if (known.name != name) continue;
    // The bare name goes in, as ValueProblem compares it with unprefixed names and adds station_
    // itself for the message.
    if (std::string problem = ValueProblem(name, value); !problem.empty()) return problem;
    station.*known.value = std::string(value);
    return {};
  }
  return "unknown station key \"" + std::string(key) + "\"";
}

std::string StationProblem(const StationSettings& station) {
  for (const Key& known : kKeys) {
    const std::string& value = station.*known.value;
    // Only the code must be given; the other tags may stay empty.
    if (value.empty() && known.name != "code") continue;
    if (std::string problem = ValueProblem(known.name, value); !problem.empty()) return problem;
  }
  return {};
}

std::string StationCommentLines(const StationSettings& station) {
  std::string lines;
  for (const Key& known : kKeys) {
    const std::string& value = station.*known.value;
    // Each key stays on one line because ValueProblem refuses line breaks; values written straight
    // into the struct need StationProblem first.
    if (!value.empty()) lines += "# " + std::string(known.name) + ": " + value + "\n";
  }
  return lines;
}
