/*
 * Lays the command line over the kept settings when a run starts, and takes it off again when the
 * run ends. MergedStart picks each value from the command line, then from the kept settings, then
 * from a default. KeptAfterRun starts from the window's values and puts back the earlier ones for
 * what the command line set, so an option merged in the first needs its counterpart in the second,
 * or its value would be kept for later runs.
 */
#include "app/start_state.h"

namespace {

Tuning CommandTuning(const CommandLine& c) {
  Tuning tuning;
  tuning.mode = c.mode;
  tuning.centre = c.centre;
  tuning.gain = c.gain;
  tuning.interval = c.interval;
  return tuning;
}

}  // namespace

StartState MergedStart(const CommandLine& c, const KeptSettings& kept) {
  StartState start;
  Tuning under = kept.tuning;
  // Naming the mode already kept leaves the interval alone. A kept mode that is unset counts as
  // different, so the interval is dropped then too.
  if (c.mode && c.mode != kept.tuning.mode) under.interval.reset();
  start.tuning = Overlaid(under, CommandTuning(c));
  start.title = c.title ? c.title : kept.title;
  // The command line can only turn UTC on; a kept true holds when the option is absent.
  start.utc = c.utc || kept.utc.value_or(false);
  start.palette = c.palette ? *c.palette : kept.palette.value_or(ColourMap::Grey);
  start.autosave_folder =
      c.autosave_dir.empty() ? kept.autosave_folder.value_or("") : c.autosave_dir;
  // Goes with the folder: a folder on the command line sets aside the kept PNG choice too.
  start.autosave_png = c.autosave_dir.empty() ? kept.autosave_png.value_or(false) : c.autosave_png;
  start.peak_log = c.log_file.empty() ? kept.peak_log.value_or("") : c.log_file;
  return start;
}

KeptSettings KeptAfterRun(const CommandLine& c, const KeptSettings& before,
                          const KeptSettings& now) {
  KeptSettings kept = now;
  const auto keep = [](auto& field, const auto& earlier, bool given) {
    if (given) field = earlier;
  };
  keep(kept.tuning.mode, before.tuning.mode, c.mode.has_value());
  keep(kept.tuning.centre, before.tuning.centre, c.centre.has_value());
  keep(kept.tuning.gain, before.tuning.gain, c.gain.has_value());
  // The interval follows the width: a width from the command line keeps the
  // interval kept with the width kept.
  keep(kept.tuning.interval, before.tuning.interval, c.interval.has_value() || c.mode.has_value());
  keep(kept.title, before.title, c.title.has_value());
  keep(kept.autosave_folder, before.autosave_folder, !c.autosave_dir.empty());
  keep(kept.autosave_png, before.autosave_png, !c.autosave_dir.empty());
  keep(kept.peak_log, before.peak_log, !c.log_file.empty());
  keep(kept.meteors, before.meteors, c.meteor.on);
  keep(kept.palette, before.palette, c.palette.has_value());
  // Only Setup chooses the kept card; --device never does.
  if (!now.capture_device) kept.capture_device = before.capture_device;
  // No control of the window changes these: what was kept stays.
  kept.utc = before.utc;
  kept.station = before.station;
  kept.meteor = before.meteor;
  kept.meteor_lines = before.meteor_lines;
  kept.unknown_lines = before.unknown_lines;
  return kept;
}
