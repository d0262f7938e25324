#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/meteor_settings.h"

// The echo counter's options: --meteors and the settings that go with it.
struct MeteorOptions {
  bool on = false;             // --meteors
  MeteorSettings settings;     // --meteor-band, --meteor-threshold, ...
  bool any_setting = false;    // one of them was given
  // Those given, as (option, text): they win over the kept settings.
  std::vector<std::pair<std::string, std::string>> given;
  std::string log_file;        // --meteor-log FILE (window, headless)
  std::string counts_dir;      // --meteor-counts DIR
  std::string station_file;    // --station-file FILE
};

// The options taking a value, as the command line registers them.
inline constexpr std::array<std::string_view, 11> kMeteorValueOptions = {
    "--meteor-band",       "--meteor-threshold", "--meteor-min-duration", "--meteor-gap",
    "--meteor-longest",    "--meteor-dead-time", "--meteor-noise-jump",   "--meteor-coverage",
    "--meteor-log",        "--meteor-counts",    "--station-file"};

// Takes the value of one of kMeteorValueOptions: empty when taken, else the
// one-line refusal naming the option.
std::string SetMeteorOption(MeteorOptions& options, std::string_view name, std::string_view value);

// Empty when the options go together (each setting with --meteors, values
// in range), else the first problem, one line.
std::string MeteorOptionsProblem(const MeteorOptions& options);

// The settings of vennoscope.conf with those of the command line over them;
// nothing, with one line, when the two do not go together.
std::optional<MeteorSettings> MergedMeteorSettings(const MeteorOptions& options,
                                                   const MeteorSettings& kept, std::string& error);
