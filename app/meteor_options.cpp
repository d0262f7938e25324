#include "app/meteor_options.h"

#include "dsp/number_text.h"
#include "dsp/quoted_name.h"

namespace {

// A number of seconds or decibels into field; the refusal when it is not one.
std::string SetNumber(Extended& field, std::string_view name, std::string_view value,
                      const char* unit) {
  const std::optional<Extended> number = ParseFloat(value, ".", false);
  if (!number) return std::string(name) + " must be a number in " + unit + ", not " + QuotedText(value);
  field = *number;
  return {};
}

}  // namespace

std::string SetMeteorOption(MeteorOptions& o, std::string_view name, std::string_view value) {
  MeteorSettings& s = o.settings;
  if (name == "--meteor-log" || name == "--meteor-counts" || name == "--station-file") {
    if (value.empty()) return std::string(name) + " needs a " + (name == "--meteor-counts" ? "folder" : "file name");
    (name == "--meteor-log" ? o.log_file : name == "--meteor-counts" ? o.counts_dir : o.station_file) =
        std::string(value);
    return {};
  }
  o.any_setting = true;
  if (name == "--meteor-band") {
    std::string error;
    if (!ParseMeteorBand(value, s, error)) return "--meteor-band: " + error;
    return {};
  }
  std::string refusal;
  if (name == "--meteor-threshold") refusal = SetNumber(s.threshold_db, name, value, "dB");
  if (name == "--meteor-min-duration")
    refusal = SetNumber(s.least_duration_s, name, value, "seconds");
  if (name == "--meteor-gap") refusal = SetNumber(s.join_gap_s, name, value, "seconds");
  if (name == "--meteor-longest") refusal = SetNumber(s.longest_meteor_s, name, value, "seconds");
  if (name == "--meteor-dead-time") refusal = SetNumber(s.dead_time_s, name, value, "seconds");
  if (!refusal.empty()) return refusal;
  // Each value in its range as it is read, so that the option is named.
  if (std::string problem = MeteorSettingsProblem(s); !problem.empty())
    return std::string(name) + ": " + problem;
  return {};
}

std::string MeteorOptionsProblem(const MeteorOptions& o) {
  if (!o.on) {
    if (o.any_setting) return "the --meteor-... settings go with --meteors";
    if (!o.log_file.empty()) return "--meteor-log goes with --meteors";
    if (!o.counts_dir.empty()) return "--meteor-counts goes with --meteors";
    if (!o.station_file.empty()) return "--station-file goes with --meteors";
    return {};
  }
  if (std::string problem = MeteorSettingsProblem(o.settings); !problem.empty())
    return "--meteors: " + problem;
  return {};
}
