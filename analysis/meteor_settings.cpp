/*
 * Turns text keys and values into the echo detector's numbers and checks that the numbers agree
 * with one another. Both setters change a copy of the caller's settings, run the whole check over
 * it and assign it back only when the check returns an empty text, so a refused value leaves no
 * trace. As the check covers every setting, the order of changes can matter: with longest at 5 s,
 * a min_duration of 8 is refused until longest has been raised.
 */
#include "analysis/meteor_settings.h"

#include <algorithm>
#include <iterator>

#include "dsp/number_text.h"
#include "dsp/quoted_name.h"

namespace {

// The highest audio frequency the receiver tunes to.
constexpr Extended kTopHz = 4000;

std::string Text(Extended value) {
  return FormatGeneral(value);
}

// "" when low <= value <= high (a NaN never is), else the line.
std::string OutOfRange(const char* what, Extended value, Extended low, Extended high,
                       const char* unit) {
  if (value >= low && value <= high) return {};
  return std::string(what) + " " + Text(value) + " " + unit + " is out of range (" + Text(low) +
         " to " + Text(high) + " " + unit + ")";
}

}  // namespace

std::string MeteorSettingsProblem(const MeteorSettings& s) {
  // HasBand looks at the low edge alone, so this comes first: past it, both edges are set or
  // neither is, and both can be dereferenced.
  if (s.band_low_hz.has_value() != s.band_high_hz.has_value())
    return "meteor band needs both LOW and HIGH";
  if (s.HasBand()) {
    if (auto p = OutOfRange("meteor band low", *s.band_low_hz, 0, kTopHz, "Hz"); !p.empty())
      return p;
    if (auto p = OutOfRange("meteor band high", *s.band_high_hz, 0, kTopHz, "Hz"); !p.empty())
      return p;
    // Equal edges end here as well: 1000:1000 passes both range checks but leaves no width.
    if (!(*s.band_low_hz < *s.band_high_hz))
      return "meteor band " + Text(*s.band_low_hz) + ":" + Text(*s.band_high_hz) +
             " must have LOW below HIGH";
  }
  // All the texts are built before the first is looked at; their order decides which problem is
  // told when several settings are wrong.
  const std::string checks[] = {
      OutOfRange("meteor threshold", s.threshold_db, 1, 60, "dB"),
      OutOfRange("meteor least duration", s.least_duration_s, 0.03L, 10, "s"),
      OutOfRange("meteor join gap", s.join_gap_s, 0, 10, "s"),
      OutOfRange("meteor longest", s.longest_meteor_s, 0.1L, 3600, "s"),
      OutOfRange("meteor dead time", s.dead_time_s, 0, 60, "s"),
      OutOfRange("meteor noise jump", s.noise_jump_db, 1, 30, "dB"),
      OutOfRange("meteor coverage", s.coverage_percent, 1, 100, "%"),
  };
  for (const std::string& problem : checks) {
    if (!problem.empty()) return problem;
  }
  // The two ranges overlap, so each value can pass alone and still leave no duration that fits, as
  // with least 5 s and longest 2 s. Equal values pass.
  if (!(s.longest_meteor_s >= s.least_duration_s))
    return "meteor longest " + Text(s.longest_meteor_s) + " s is below the least duration " +
           Text(s.least_duration_s) + " s";
  return {};
}

bool ParseMeteorBand(std::string_view text, MeteorSettings& settings, std::string& error) {
  const std::size_t colon = text.find(':');
  const auto bad = [&] {
    error = "meteor band " + QuotedText(text) + " is not LOW:HIGH in Hz (e.g. 950:1050)";
    return false;
  };
  if (colon == std::string_view::npos) return bad();
  // Only the first colon splits the text: of 950:1050:9, the high part handed to ParseFloat is
  // 1050:9.
  const std::optional<Extended> low = ParseFloat(text.substr(0, colon), ".", false);
  const std::optional<Extended> high = ParseFloat(text.substr(colon + 1), ".", false);
  if (!low || !high) return bad();
  MeteorSettings tried = settings;
  tried.band_low_hz = low;
  tried.band_high_hz = high;
  if (std::string problem = MeteorSettingsProblem(tried); !problem.empty()) {
    error = problem;
    return false;
  }
  settings = tried;
  return true;
}

namespace {

// One setting held as a single number. The band is not among them, since one text fills two
// optional members.
struct Field {
  std::string_view key;
  Extended MeteorSettings::*field;
  const char* unit;
};

constexpr Field kFields[] = {
    {"threshold", &MeteorSettings::threshold_db, "dB"},
    {"min_duration", &MeteorSettings::least_duration_s, "seconds"},
    {"gap", &MeteorSettings::join_gap_s, "seconds"},
    {"longest", &MeteorSettings::longest_meteor_s, "seconds"},
    {"dead_time", &MeteorSettings::dead_time_s, "seconds"},
    {"noise_jump", &MeteorSettings::noise_jump_db, "dB"},
    {"coverage", &MeteorSettings::coverage_percent, "per cent of an hour"},
};

// Takes the prefix off once, so gap and meteor_gap find the same entry and meteor_meteor_gap finds
// none. The result points into the static table and stays valid; it is null for an unknown key.
const Field* FieldOf(std::string_view key) {
  if (key.starts_with("meteor_")) key.remove_prefix(7);
  const auto found = std::find_if(std::begin(kFields), std::end(kFields),
                                  [&](const Field& f) { return f.key == key; });
  return found == std::end(kFields) ? nullptr : found;
}

bool IsBand(std::string_view key) {
  return key == "band" || key == "meteor_band";
}

}  // namespace

bool IsMeteorSetting(std::string_view key) {
  return IsBand(key) || FieldOf(key) != nullptr;
}

std::string SetMeteorValue(MeteorSettings& settings, std::string_view key, std::string_view value,
                           std::string_view name) {
  const std::string named(name);
  MeteorSettings tried = settings;
  if (IsBand(key)) {
    std::string error;
    if (!ParseMeteorBand(value, tried, error)) return named + ": " + error;
    settings = tried;
    return {};
  }
  const Field* found = FieldOf(key);
  if (found == nullptr) return named + " is not a meteor setting";
  const std::optional<Extended> number = ParseFloat(value, ".", false);
  if (!number) return named + " must be a number in " + found->unit + ", not " + QuotedText(value);
  // The table's member pointer picks the target, so another plain number needs an entry in kFields
  // and a range in MeteorSettingsProblem, but no branch here.
  tried.*(found->field) = *number;
  if (std::string problem = MeteorSettingsProblem(tried); !problem.empty())
    return named + ": " + problem;
  settings = tried;
  return {};
}
