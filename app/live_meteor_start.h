#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/meteor_options.h"
#include "display/live_meteors.h"
#include "gui/kept_settings.h"

// The echo counter of a window's or headless run, before the run starts:
// the station (vennoscope.conf's station_* keys, or --station-file's), the
// settings (the kept meteor_* under the command line's), the counts folder
// (--meteor-counts, else the event log's folder) checked, and the event log
// opened. Nothing, with the one-line refusal in error (exit status 2).
// notes gets a line for what the run will not do (no station code to name
// a counts file).
std::unique_ptr<LiveMeteors> PrepareLiveMeteors(const MeteorOptions& options,
                                                const KeptSettings& kept, std::string& error,
                                                std::vector<std::string>& notes);

// The station a run's files and pictures describe, for the window and
// --headless alike: --station-file's with it, else vennoscope.conf's
// station_* keys, read quietly (the run tells the file's problems where it
// reads it for itself). No details when the station file cannot be used:
// PrepareLiveMeteors refuses the run then.
StationSettings StationOfRun(const MeteorOptions& options);
