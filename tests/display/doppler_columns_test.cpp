#include "display/doppler_columns.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "display/doppler_plot.h"
#include "picture/qt_picture_font.h"
#include "tests/display/display_fakes.h"
#include "tests/display/picture_text.h"

namespace {

// A column every 1.28 s, its spectrum's middle 1.5 s before it.
PeakLogEntry Column(int index, Extended hz, Extended snr_db, bool warm_up = false) {
  PeakLogEntry e;
  e.time = FromWallMilliseconds(WallMilliseconds(At(7, 0)) + index * 1280);
  e.time.utc_offset_seconds = 3600;
  e.mid_utc_time = FromWallMilliseconds(WallMilliseconds(ToUtc(e.time)) - 1500);
  e.fine_peak_hz = hz;
  e.noise_floor_db = -60;
  e.peak_db = snr_db == kSilenceDb ? kSilenceDb : -60 + snr_db;
  e.warm_up = warm_up;
  return e;
}

struct Expected {
  bool shown;
  bool joined;
};

// Which columns become points, and which points a line joins to the one
// before: none across a column left out, or across a gap in time.
TEST(DopplerColumns, LeavesOutWarmUpAndWeakColumnsAndJoinsOnlyNeighbours) {
  struct Step {
    PeakLogEntry column;
    Expected expected;
  };
  PeakLogEntry lost = Column(7, 1000, 30);
  lost.ref_peak_hz = 999.97L;  // a reference that did not hold: no correction
  PeakLogEntry corrected = Column(8, 1000, 30);
  corrected.ref_peak_hz = 999.97L;
  corrected.corrected_peak_hz = 1000.03L;
  const std::vector<Step> steps = {
      {Column(0, 1000, 30, true), {false, false}},  // warm-up, however strong
      {Column(1, 1000, 30, true), {false, false}},
      {Column(2, 1000, 30), {true, false}},         // the first shown
      {Column(3, 1000, 6), {true, true}},           // 6.00 is not under 6
      {Column(4, 1000, 5.994L), {false, false}},    // written 5.99: weak
      {Column(5, 1000, 30), {true, false}},         // not across the weak one
      {Column(6, 1000, kSilenceDb), {false, false}},  // silence has no SNR
      {lost, {false, false}},
      {corrected, {true, false}},
      {Column(9, 1000, 30), {true, true}},
      {Column(12, 1000, 30), {true, false}},  // two columns' time later: a gap
  };
  DopplerColumns columns(6.0, false);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::optional<DopplerPoint> point = columns.Point(steps[i].column, 1.28L);
    ASSERT_EQ(point.has_value(), steps[i].expected.shown) << "column " << i;
    if (!point) continue;
    EXPECT_EQ(point->joined, steps[i].expected.joined) << "column " << i;
    // At the middle of the input, in the zone shown.
    EXPECT_EQ(point->wall_ms, WallMilliseconds(steps[i].column.time) - 1500) << "column " << i;
    EXPECT_EQ(point->hz, i == 8 ? 1000.03 : 1000.0) << "column " << i;
  }
  EXPECT_EQ(columns.WarmUpLeftOut(), 2);
  EXPECT_EQ(columns.WeakLeftOut(), 2);
  EXPECT_EQ(columns.Selection(),
            "columns under 6 dB SNR left out (2); 2 warm-up columns left out");

  DopplerColumns all(std::nullopt, true);
  EXPECT_TRUE(all.Point(Column(4, 1000, 0.5L), 1.28L).has_value());
  EXPECT_TRUE(all.Point(Column(5, 1000, kSilenceDb), 1.28L).has_value());
  const std::optional<DopplerPoint> utc = all.Point(Column(6, 1000, 30), 1.28L);
  ASSERT_TRUE(utc.has_value());
  EXPECT_EQ(utc->wall_ms, WallMilliseconds(ToUtc(Column(6, 1000, 30).time)) - 1500);
  EXPECT_FALSE(all.Point(Column(7, 1000, 30, true), 1.28L).has_value());
  EXPECT_EQ(all.Selection(), "all columns; 1 warm-up column left out");
}

class DopplerPlotPoints : public testing::Test {
 protected:
  void SetUp() override { SetPictureFont(&font_); }
  void TearDown() override { SetPictureFont(nullptr); }
  QtPictureFont font_;
};

// A point is a dot that can be seen; a line joins two joined points and
// none crosses where a column was left out; the title says which were.
TEST_F(DopplerPlotPoints, DotsThatShowAndLinesOnlyBetweenNeighbours) {
  const std::int64_t start = WallMilliseconds(At(7, 0));
  // Far apart in time and frequency, so that lines and dots are told apart.
  const std::vector<DopplerPoint> points = {{start, 1000.0, false},
                                            {start + 60'000, 1000.5, true},
                                            {start + 120'000, 1000.0, false},
                                            {start + 180'000, 1000.5, true}};
  const std::string selection = "columns under 6 dB SNR left out (1); 3 warm-up columns left out";
  const IndexedBitmap plot = DopplerPlot(points, "Beacon", false, ".", selection);
  const DopplerPlotFrame f = GetDopplerPlotFrame(points, font_.TextHeight());
  for (const DopplerPoint& p : points) {
    const int x = f.X(p.wall_ms);
    const int y = f.Y(p.hz);
    int covered = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const int px = std::clamp(x + dx, f.left, f.left + f.area_width - 1);
        const int py = std::clamp(y + dy, f.top, f.top + f.area_height - 1);
        covered += plot.GetPixel(px, py) == kTrackColour;
      }
    }
    EXPECT_EQ(covered, 9) << p.wall_ms;
  }
  // Halfway along each pair's line, where neither dot reaches.
  const auto middle_drawn = [&](const DopplerPoint& a, const DopplerPoint& b) {
    const int x = (f.X(a.wall_ms) + f.X(b.wall_ms)) / 2;
    for (int y = f.top; y < f.top + f.area_height; ++y) {
      if (plot.GetPixel(x, y) == kTrackColour) return true;
    }
    return false;
  };
  EXPECT_TRUE(middle_drawn(points[0], points[1]));
  EXPECT_FALSE(middle_drawn(points[1], points[2]));
  EXPECT_TRUE(middle_drawn(points[2], points[3]));
  EXPECT_TRUE(ShowsTextAt(plot, f.left, f.top - plot.TextHeight() - 4, selection));
}

}  // namespace
