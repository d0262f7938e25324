/*
 * Recognises station_ and meteor_ keys and passes each value to the setter for its prefix.
 */
#include "gui/kept_meteor_keys.h"

#include "gui/kept_settings.h"

bool IsMeteorKey(std::string_view key) {
  return (key.starts_with("station_") && IsStationKey(key)) ||
         (key.starts_with("meteor_") && IsMeteorSetting(key));
}

std::optional<std::string> TakeMeteorKey(std::string_view key, std::string_view value,
                                         std::string_view raw_value, KeptSettings& kept) {
  std::string problem = key.starts_with("station_")
                            ? SetStationValue(kept.station, key, value)
                            : SetMeteorValue(kept.meteor, key, value, key);
  if (!problem.empty()) return problem;
  // Reached only when the setter accepted the value. raw_value is still escaped, so the line must
  // be written back without escaping it again.
  kept.meteor_lines.push_back(std::string(key) + '=' + std::string(raw_value));
  return std::nullopt;
}
