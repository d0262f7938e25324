#include "display/doppler_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "display/column_times.h"
#include "picture/qt_picture_font.h"
#include "tests/display/display_fakes.h"

namespace {

constexpr std::int64_t kHourMs = 3'600'000;

// A beacon drifting by a hertz over the span with noise of a few
// millihertz, and a stray (a meteor, a burst of noise) every 500 points,
// a column every step_ms from 07:00.
std::vector<DopplerPoint> Beacon(std::int64_t count, std::int64_t step_ms) {
  std::vector<DopplerPoint> points;
  points.reserve(std::size_t(count));
  const std::int64_t start = WallMilliseconds(At(7, 0));
  std::uint64_t state = 7;
  for (std::int64_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = double(state >> 11) / double(1ULL << 53) - 0.5;
    const double drift = std::sin(6.0 * double(i) / double(count));
    const double hz = i % 500 == 250 ? 1000 + 40 * noise : 1000 + drift + 0.01 * noise;
    points.push_back({start + i * step_ms, hz});
  }
  return points;
}

DopplerTrack TrackOf(const std::vector<DopplerPoint>& points, std::size_t exact_points) {
  DopplerTrack track(exact_points);
  for (const DopplerPoint& p : points) track.Add(p);
  return track;
}

class DopplerTrackTest : public testing::Test {
 protected:
  void SetUp() override { SetPictureFont(&font_); }
  void TearDown() override { SetPictureFont(nullptr); }
  QtPictureFont font_;
};

TEST_F(DopplerTrackTest, KeepsABoundedStoreHoweverLongTheRecording) {
  constexpr std::size_t kBound = DopplerTrack::kBins * DopplerTrack::kClusters;
  struct Case {
    const char* name;
    std::int64_t points;
    std::int64_t step_ms;
    std::int64_t set_back_at;  // the clock goes back an hour before this point
  } cases[] = {
      {"a day of a column a tick", 2'700'000, 32, -1},
      {"a week at a column every 1.28 s", 472'500, 1280, -1},
      {"local time set back an hour mid-run", 400'000, 32, 200'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DopplerPoint> points = Beacon(c.points, c.step_ms);
    if (c.set_back_at >= 0) {
      for (std::size_t i = std::size_t(c.set_back_at); i < points.size(); ++i)
        points[i].wall_ms -= kHourMs;
    }
    points[points.size() / 3].hz = std::numeric_limits<double>::quiet_NaN();
    DopplerTrack track(1000);
    std::size_t most = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      track.Add(points[i]);
      if (i % 4096 == 0) most = std::max(most, track.StoredValues());
    }
    most = std::max(most, track.StoredValues());
    EXPECT_LE(most, kBound);
    EXPECT_FALSE(track.Exact());
    EXPECT_EQ(track.Size(), c.points);
    std::int64_t first = points.front().wall_ms, last = first;
    for (const DopplerPoint& p : points) {
      first = std::min(first, p.wall_ms);
      last = std::max(last, p.wall_ms);
    }
    EXPECT_EQ(track.FirstMs(), first);
    EXPECT_EQ(track.LastMs(), last);
    // The range of every point, strays and the NaN left out, found all the same.
    const FrequencyRange exact = TrackFrequencyRange(points);
    const FrequencyRange range = track.Range();
    const double row = (exact.high - exact.low) / 300;
    EXPECT_NEAR(range.low, exact.low, row);
    EXPECT_NEAR(range.high, exact.high, row);
  }
}

TEST_F(DopplerTrackTest, TheRangeIsExactWhileNoBinHadToJoinValues) {
  // A carrier read to the millihertz: few distinct values in each bin.
  std::vector<DopplerPoint> points = Beacon(300'000, 32);
  for (DopplerPoint& p : points) p.hz = std::round(p.hz * 100) / 100;
  const DopplerTrack track = TrackOf(points, 1000);
  ASSERT_FALSE(track.Exact());
  const FrequencyRange exact = TrackFrequencyRange(points);
  EXPECT_EQ(track.Range().low, exact.low);
  EXPECT_EQ(track.Range().high, exact.high);
}

TEST_F(DopplerTrackTest, WhileThePointsAreKeptThePlotIsTheDotPlot) {
  const std::vector<DopplerPoint> points = Beacon(20'000, 1280);
  const DopplerTrack track = TrackOf(points, points.size());
  ASSERT_TRUE(track.Exact());
  const IndexedBitmap dots = DopplerPlot(points, "Beacon", false, ".");
  const IndexedBitmap kept = DopplerTrackPlot(track, "Beacon", false, ".");
  for (int y = 0; y < dots.Height(); ++y)
    for (int x = 0; x < dots.Width(); ++x) ASSERT_EQ(kept.GetPixel(x, y), dots.GetPixel(x, y));
}

// What a summary draws against a dot per point: the same axes, the track in
// every pixel column where the dots had it and nowhere far from them, the
// strays grey on the edge where they were.
TEST_F(DopplerTrackTest, TheSummaryDrawsTheTrackAndStraysWhereTheDotsWere) {
  const std::vector<DopplerPoint> points = Beacon(400'000, 32);
  const DopplerTrack track = TrackOf(points, 1000);
  const IndexedBitmap dots = DopplerPlot(points, "Beacon", false, ".");
  const IndexedBitmap summary = DopplerTrackPlot(track, "Beacon", false, ".");
  const DopplerPlotFrame f = GetDopplerPlotFrame(points, font_.TextHeight());
  // Titles and axes: everything outside the plot area.
  for (int y = 0; y < dots.Height(); ++y) {
    for (int x = 0; x < dots.Width(); ++x) {
      const bool inside =
          x >= f.left && x < f.left + f.area_width && y >= f.top && y < f.top + f.area_height;
      if (!inside) {
        ASSERT_EQ(summary.GetPixel(x, y), dots.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
  // Each pixel of the track in one picture has one in the other nearby.
  const auto near = [&f](const IndexedBitmap& plot, int x, int y, Rgb colour) {
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -3; dy <= 3; ++dy)
        if (plot.GetPixel(x + dx, y + dy) == colour) return true;
    return false;
  };
  int track_pixels = 0;
  for (int y = f.top; y < f.top + f.area_height; ++y) {
    for (int x = f.left; x < f.left + f.area_width; ++x) {
      if (dots.GetPixel(x, y) == kTrackColour) {
        ++track_pixels;
        ASSERT_TRUE(near(summary, x, y, kTrackColour)) << x << "," << y;
      }
      if (summary.GetPixel(x, y) == kTrackColour) {
        ASSERT_TRUE(near(dots, x, y, kTrackColour)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(track_pixels, 2000);
  int strays = 0;
  for (int x = f.left; x < f.left + f.area_width; ++x) {
    for (int y : {f.top, f.top + f.area_height - 1}) {
      if (dots.GetPixel(x, y) != kStrayColour) continue;
      ++strays;
      EXPECT_TRUE(near(summary, x, y, kStrayColour)) << x << "," << y;
    }
  }
  EXPECT_GT(strays, 100);
}

}  // namespace
