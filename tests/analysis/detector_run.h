#pragma once

#include <cstdint>
#include <vector>

#include "analysis/hourly_counts.h"
#include "analysis/meteor_event.h"
#include "analysis/meteor_settings.h"
#include "dsp/extended.h"

// How a test runs a recording through a receiver and the echo detector.
struct DetectorRun {
  int mode = 0;
  Extended centre_hz = 1600;
  // The tick spectra's length; 0: the display's at a column per tick.
  int transform_length = 0;
  MeteorSettings settings;
  // The UTC time of the recording's first sample.
  std::int64_t start_ms = 1'798'761'600'000;  // 2027-01-01 00:00
};

// The events of the recording, in the order the detector ended them; with
// counts, each tick and event is also counted there.
std::vector<MeteorEvent> DetectEvents(const std::vector<std::int16_t>& samples,
                                      const DetectorRun& run, HourlyCounts* counts = nullptr);
