/*
 * Gathers the echo counter's options one by one, checks them together and lays them over the kept
 * settings. SetMeteorOption applies each setting to the options' own MeteorSettings and also keeps
 * its text; MergedMeteorSettings replays that text on a copy of the kept settings, so that an
 * option not given leaves the kept value alone.
 */
#include "app/meteor_options.h"

#include <algorithm>

namespace {

// --meteor-min-duration sets the setting min_duration.
std::string SetSetting(MeteorSettings& settings, std::string_view name, std::string_view value) {
  // The name has to begin with "--meteor-": just its length is cut off, unchecked, and substr
  // throws on a shorter name.
  std::string key(name.substr(std::string_view("--meteor-").size()));
  std::replace(key.begin(), key.end(), '-', '_');
  return SetMeteorValue(settings, key, value, name);
}

}  // namespace

std::string SetMeteorOption(MeteorOptions& o, std::string_view name, std::string_view value) {
  // These three are paths, not settings: they leave any_setting and given untouched and never
  // reach SetSetting.
  if (name == "--meteor-log" || name == "--meteor-counts" || name == "--station-file") {
    if (value.empty()) return std::string(name) + " needs a " + (name == "--meteor-counts" ? "folder" : "file name");
    (name == "--meteor-log" ? o.log_file : name == "--meteor-counts" ? o.counts_dir : o.station_file) =
        std::string(value);
    return {};
  }
  o.any_setting = true;
  if (std::string refusal = SetSetting(o.settings, name, value); !refusal.empty()) return refusal;
  // Only accepted text gets here; an option given twice is listed twice and replayed in that
  // order.
  o.given.emplace_back(std::string(name), std::string(value));
  return {};
}

std::optional<MeteorSettings> MergedMeteorSettings(const MeteorOptions& o,
                                                   const MeteorSettings& kept,
                                                   std::string& error) {
  MeteorSettings merged = kept;
  for (const auto& [name, value] : o.given) {
    if (std::string refusal = SetSetting(merged, name, value); !refusal.empty()) {
      error = refusal + " (with the meteor settings of vennoscope.conf)";
      return std::nullopt;
    }
  }
  return merged;
}

std::string MeteorOptionsProblem(const MeteorOptions& o) {
  if (!o.on) {
    if (o.any_setting) return "the --meteor-... settings go with --meteors";
    if (!o.log_file.empty()) return "--meteor-log goes with --meteors";
    if (!o.counts_dir.empty()) return "--meteor-counts goes with --meteors";
    if (!o.station_file.empty()) return "--station-file goes with --meteors";
    return {};
  }
  // Checked once all options are in, so the order they were typed in does not matter.
  if (std::string problem = MeteorSettingsProblem(o.settings); !problem.empty())
    return "--meteors: " + problem;
  return {};
}
