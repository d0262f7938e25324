#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "display/tuning.h"
#include "gui/kept_settings.h"

// What a window or headless run starts with: the kept values, with the
// command line's over them.
struct StartState {
  Tuning tuning;
  std::optional<std::string> title;
  bool utc = false;
  // The dopplergram plots' colours.
  ColourMap palette = ColourMap::Grey;
  // The unattended switches kept by the window, for the window only.
  std::string autosave_folder;
  bool autosave_png = false;
  std::string peak_log;
};

// A kept interval belongs to the kept scan width: it is dropped when the
// command line chooses another width, which brings its own interval.
StartState MergedStart(const CommandLine& command, const KeptSettings& kept);

// What to keep at the end of a window's run: the window's state, except what
// the command line set, for which the value kept before the run stays, and
// the lines of keys this version does not know.
KeptSettings KeptAfterRun(const CommandLine& command, const KeptSettings& before,
                          const KeptSettings& now);
