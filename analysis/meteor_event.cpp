/*
 * Turns a finished event into its comma-separated log row, with the kind as a fixed word.
 */
#include "analysis/meteor_event.h"

#include "dsp/local_time.h"
#include "dsp/number_text.h"

std::string_view EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::Meteor:
      return "meteor";
    case EventKind::Long:
      return "long";
    case EventKind::Broadband:
      return "broadband";
    case EventKind::NoiseJump:
      return "noise_jump";
  }
  // Reached only by a value outside the enumerators; it keeps the function returning a name.
  return "meteor";
}

std::string MeteorEventRow(const MeteorEvent& e) {
  const auto utc = [](std::int64_t ms) { return IsoTimeText(FromWallMilliseconds(ms)); };
  // Whole milliseconds divided exactly: 3 decimals say all of it.
  const Extended duration_s = Extended(e.end_ms - e.start_ms) / 1000;
  // The fields must follow the column order of kMeteorLogHeader, and none is quoted, so no field's
  // text may contain a comma.
  std::string row = utc(e.start_ms);
  row += ',';
  row += utc(e.end_ms);
  row += ',';
  row += FormatFixed(duration_s, 3);
  row += ',';
  row += utc(e.peak_ms);
  row += ',';
  row += FormatFixed(e.peak_hz, 4);
  row += ',';
  row += FormatFixed(e.peak_db, 2);
  row += ',';
  row += FormatFixed(e.SnrDb(), 2);
  row += ',';
  row += FormatFixed(e.noise_floor_db, 2);
  row += ',';
  row += EventKindName(e.kind);
  return row;
}
