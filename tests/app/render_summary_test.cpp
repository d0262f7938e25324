/*
 * Pins the exact wording of two one-line texts about a finished render: the summary, and the note
 * for a recording too short for a column. Small builders make local times and column spans, so a
 * table case needs only literals. The comparisons are on the whole text, so a change of
 * punctuation, rounding or plural fails here.
 */
#include "app/render_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/display/display_fakes.h"

namespace {

// A time of December 2026 in a zone offset_hours east of UTC.
LocalTime On(int day, LocalTime t, int offset_hours) {
  t.day = day;
  t.utc_offset_seconds = offset_hours * 3600;
  return t;
}

// The first time fills every column but the last: a count of 4 adds first three times, then last.
// A count of 1 adds first alone and ignores last; a count below 1 still adds one column, so an
// empty span needs a default DrawnColumns instead.
DrawnColumns Columns(std::int64_t count, LocalTime first, LocalTime last) {
  DrawnColumns columns;
  columns.Add(first);
  for (std::int64_t i = 2; i < count; ++i) columns.Add(first);
  if (count > 1) columns.Add(last);
  return columns;
}

// The CSV stands last here, yet the expected line names it first and counts the other four as
// pictures.
const std::vector<std::string> kFiles = {"out/night-dopplergram.bmp", "out/night-spectrum.bmp",
                                         "out/night-dopplergram-plot.png",
                                         "out/night-doppler-plot.png", "out/night-peaks.csv"};

TEST(RenderSummary, SaysWhatWasWrittenTheSpanTheTimeTakenAndTheSpeed) {
  const struct {
    std::vector<std::string> written;
    DrawnColumns columns;
    double recording_seconds;
    // The speed is recording_seconds over this: 28800 / 41.2 gives 699x, 3600 / 7300 gives 0.5x.
    // At 0 the expected line has no speed at all. Minutes are cut, not rounded: 7300 s is 2 h 01
    // min, with 40 s dropped.
    double seconds_taken;
    const char* line;
  } cases[] = {
      {kFiles, Columns(22505, On(17, At(22, 0, 0, 10), 0), On(18, At(5, 59, 50, 990), 0)), 28800, 41.2,
       "wrote out/night-peaks.csv and 4 pictures; 2026-12-17 22:00:00 to 2026-12-18 05:59:50 UTC, "
       "22505 columns, in 41.2 s (699x real time)"},
      // Local times say their offset; a night across a change of the clocks
      // says both. A render slower than real time keeps a decimal.
      {{"a-spectrum.bmp", "a-peaks.csv"},
       Columns(2, On(17, At(23, 0), 1), On(18, At(0, 0), 1)), 3600, 7300,
       "wrote a-peaks.csv and 1 picture; 2026-12-17 23:00:00 to 2026-12-18 00:00:00 UTC+01:00, "
       "2 columns, in 2 h 01 min (0.5x real time)"},
      {{"a-peaks.csv"}, Columns(1, On(17, At(2, 59, 59), 2), On(17, At(2, 59, 59), 2)), 0.032, 0,
       "wrote a-peaks.csv; 2026-12-17 02:59:59 to 2026-12-17 02:59:59 UTC+02:00, 1 column, in "
       "0.0 s"},
      {{"a-peaks.csv"}, Columns(2, On(25, At(2, 30), 2), On(25, At(2, 10), 1)), 2400, 65,
       "wrote a-peaks.csv; 2026-12-25 02:30:00 UTC+02:00 to 2026-12-25 02:10:00 UTC+01:00, "
       "2 columns, in 1 min 05 s (37x real time)"},
      // A name that would end the line is quoted.
      {{"a\nb-peaks.csv", "a\nb-spectrum.bmp"}, DrawnColumns{}, 3.2, 0.1,
       "wrote 'a\\nb-peaks.csv' and 1 picture; no column, in 0.1 s (32x real time)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderSummary(c.written, c.columns, c.recording_seconds, c.seconds_taken), c.line);
  }
}

TEST(RenderSummary, AShortRecordingSaysItsLengthTheColumnsAndWhatWasWritten) {
  // Lengths appear with no padding zeros, 3.2 beside 10.24.
  EXPECT_EQ(ShortRecordingNote("out/night-peaks.csv", 3.2, 10.24),
            "the recording (3.2 s) is shorter than one column (10.24 s in this mode): "
            "out/night-peaks.csv has its header only and the pictures show no column");
  EXPECT_EQ(ShortRecordingNote("p-peaks.csv", 0.02, 0.032),
            "the recording (0.02 s) is shorter than one column (0.032 s in this mode): "
            "p-peaks.csv has its header only and the pictures show no column");
}

}  // namespace
