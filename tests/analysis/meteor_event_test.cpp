/*
 * Checks the text of a log row and the header it stands under, with one event that crosses
 * midnight and the year.
 */
#include "analysis/meteor_event.h"

#include <gtest/gtest.h>

TEST(MeteorEventRow, GivesTheLogsColumnsInTheirFormats) {
  MeteorEvent e;
  e.start_ms = 1'798'761'599'950;  // 2026-12-31T23:59:59.950
  e.end_ms = 1'798'761'600'433;    // across midnight and the year
  e.peak_ms = 1'798'761'600'017;
  e.peak_hz = 1568.75L;
  e.peak_db = -7.5L;
  // Rounds to -31.26 in the row; the SNR is -7.5 + 31.256 = 23.756, written 23.76.
  e.noise_floor_db = -31.256L;
  struct Case {
    EventKind kind;
    const char* row;
  };
  const Case cases[] = {
      {EventKind::Meteor,
       "2026-12-31T23:59:59.950,2027-01-01T00:00:00.433,0.483,2027-01-01T00:00:00.017,1568.7500,"
       "-7.50,23.76,-31.26,meteor"},
      {EventKind::Long, "long"},
      {EventKind::Broadband, "broadband"},
      {EventKind::NoiseJump, "noise_jump"},
  };
  for (const Case& c : cases) {
    e.kind = c.kind;
    const std::string row = MeteorEventRow(e);
    if (c.kind == EventKind::Meteor) {
      EXPECT_EQ(row, c.row);
    } else {
      // The event is otherwise unchanged, so only the last column is compared.
      EXPECT_EQ(row.substr(row.rfind(',') + 1), c.row);
    }
  }
  EXPECT_EQ(kMeteorLogHeader,
            "start_utc,end_utc,duration_s,peak_utc,peak_hz,peak_db,snr_db,noise_floor_db,kind");
}
