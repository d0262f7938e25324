/*
 * Draws plots from made-up tracks and looks for the expected pixels and labels in the bitmap.
 * GetDopplerPlotFrame works out the layout from the same points and text height as DopplerPlot, so
 * the tests turn times and frequencies into pixels through its X and Y instead of fixed positions.
 * A picture font must be installed before anything is drawn or measured and taken away before it
 * is destroyed. Local times lie one hour ahead of UTC, which shows whether a plot uses the right
 * one.
 */
#include "display/doppler_plot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "display/column_times.h"
#include "display/frequency_scale.h"
#include "dsp/number_text.h"
#include "picture/picture_file.h"
#include "picture/qt_picture_font.h"
#include "tests/display/display_fakes.h"
#include "tests/display/picture_text.h"

namespace {

// At UTC+1.
LocalTime AtPlusOne(int hour, int minute) {
  // Only the offset changes, not the hour shown: 07:00 here is 06:00 UTC.
  LocalTime t = At(hour, minute);
  t.utc_offset_seconds = 3600;
  return t;
}

// A beacon drifting up by half a hertz in an hour, a column every 1.28 s,
// with five strays (a meteor's echo) far above it.
constexpr double kStart = 1000.0;
constexpr double kDrift = 0.5;
constexpr std::int64_t kHourMs = 3'600'000;

// A straight line: half an hour after the start it is at 1000.25 Hz.
double TrackHz(std::int64_t since_start_ms) {
  return kStart + kDrift * double(since_start_ms) / double(kHourMs);
}

class DopplerPlotTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPictureFont(&font_);
    const std::int64_t start = WallMilliseconds(AtPlusOne(7, 0));
    // 3'600'000 / 1280 is 2812.5, so the loop makes 2813 points and the last lies 3'599'360 ms
    // after the first.
    for (std::int64_t t = 0; t <= kHourMs; t += 1280) {
      LocalTime time = FromWallMilliseconds(start + t);
      // Wall milliseconds carry no offset, so it has to be set again on each time made from them.
      time.utc_offset_seconds = 3600;
      // True for columns 300, 900, 1500, 2100 and 2700.
      const bool stray = t / 1280 % 600 == 300;
      points_.push_back(MakeDopplerPoint(time, stray ? 1003.0L : Extended(TrackHz(t)), false));
    }
  }
  void TearDown() override { SetPictureFont(nullptr); }

  QtPictureFont font_;
  std::vector<DopplerPoint> points_;
};

TEST_F(DopplerPlotTest, TheRangeHoldsTheTrackNotTheStrays) {
  const DopplerPlotFrame f = GetDopplerPlotFrame(points_, font_.TextHeight());
  EXPECT_LT(f.low_hz, kStart);
  EXPECT_GT(f.high_hz, kStart + kDrift);
  // Reaching the strays at 1003 Hz would take a range of about 3 Hz; this allows less than 1.
  EXPECT_LT(f.high_hz - f.low_hz, 2 * kDrift);
  EXPECT_EQ(f.last_ms - f.first_ms, kHourMs - kHourMs % 1280);
  EXPECT_EQ(f.X(f.first_ms), f.left);
  // Both ends lie inside the area, so the last time falls on its last pixel and not one beyond.
  // The same holds for the rows, where the highest frequency is at the top.
  EXPECT_EQ(f.X(f.last_ms), f.left + f.area_width - 1);
  EXPECT_EQ(f.Y(f.high_hz), f.top);
  EXPECT_EQ(f.Y(f.low_hz), f.top + f.area_height - 1);
}

TEST_F(DopplerPlotTest, DrawsTheTrackWhereItsTimesAndFrequenciesAre) {
  const IndexedBitmap plot = DopplerPlot(points_, "Beacon", false, ".");
  const DopplerPlotFrame f = GetDopplerPlotFrame(points_, font_.TextHeight());
  ASSERT_EQ(plot.Width(), f.width);
  ASSERT_EQ(plot.Height(), f.height);
  const std::int64_t start = points_.front().wall_ms;
  for (std::int64_t t : {std::int64_t{0}, kHourMs / 4, kHourMs / 2, kHourMs - 1280 * 10}) {
    // Goes back to the time of a real column: half an hour becomes 1'799'680 ms, column 1406. None
    // of the four columns chosen is a stray.
    const std::int64_t at = t - t % 1280;
    EXPECT_EQ(plot.GetPixel(f.X(start + at), f.Y(TrackHz(at))), kTrackColour) << t;
    // Nothing of the track far above or below it.
    EXPECT_NE(plot.GetPixel(f.X(start + at), f.Y(TrackHz(at)) - 40), kTrackColour) << t;
    EXPECT_NE(plot.GetPixel(f.X(start + at), f.Y(TrackHz(at)) + 40), kTrackColour) << t;
  }
  // The strays are drawn on the top edge, in grey.
  EXPECT_EQ(plot.GetPixel(f.X(start + 300 * 1280), f.top), kStrayColour);

  // Frequency labels left of their rows at a round step with the decimals
  // it needs, time labels under their columns, 10 minutes apart here.
  const int text_height = plot.TextHeight();
  int decimals = 0;
  // The same sum the labels are spaced by, 36 pixels' worth of the range. It is repeated here
  // because decimals decides how the label texts are written.
  const double step = double(RoundStep((f.high_hz - f.low_hz) * 36 / f.area_height, decimals));
  EXPECT_GE(step, 0.05);
  for (double hz : {kStart, kStart + kDrift}) {
    const std::string text = FormatFixed(hz, decimals);
    const int y = f.Y(hz);
    EXPECT_EQ(plot.GetPixel(f.left - 3, y), kBlack) << text;
    // The text width is taken off so that labels of any length end 7 pixels before the area, with
    // their middle on the row.
    EXPECT_TRUE(ShowsTextAt(plot, f.left - 7 - plot.TextWidth(text), y - text_height / 2, text))
        << text;
  }
  const int below = f.top + f.area_height + 6;
  for (int minute : {0, 10, 30, 50}) {
    const std::string text = "07:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    const int x = f.X(start + minute * 60'000);
    EXPECT_EQ(plot.GetPixel(x, f.top + f.area_height + 2), kBlack) << text;
    // Centred under its column, but never starting left of the picture, which a label near the
    // left edge otherwise could.
    EXPECT_TRUE(ShowsTextAt(plot, std::max(0, x - plot.TextWidth(text) / 2), below, text)) << text;
  }
  EXPECT_TRUE(ShowsTextAt(plot, 8, 8 + text_height + 2, "Beacon"));
  // The last column comes 640 ms short of the full hour, so the title ends at 07:59:59 and not at
  // 08:00:00.
  EXPECT_TRUE(
      ShowsTextAt(plot, 8, 8, "Refined peak frequency  2026-12-17 07:00:00 to 07:59:59 local"));
}

TEST_F(DopplerPlotTest, TimesInUtcAreLabelledSo) {
  std::vector<DopplerPoint> utc;
  const std::int64_t start = WallMilliseconds(AtPlusOne(7, 0));
  for (int i = 0; i <= 60; ++i) {
    LocalTime time = FromWallMilliseconds(start + i * 60'000);
    time.utc_offset_seconds = 3600;
    utc.push_back(MakeDopplerPoint(time, 1000, true));
  }
  // With UTC asked for, the point itself is moved back by the offset; the plot's own flag then
  // only has to name the zone in the title.
  EXPECT_EQ(utc.front().wall_ms, start - kHourMs);
  const IndexedBitmap plot = DopplerPlot(utc, "", true, ".");
  EXPECT_TRUE(
      ShowsTextAt(plot, 8, 8, "Refined peak frequency  2026-12-17 06:00:00 to 07:00:00 UTC"));
}

TEST_F(DopplerPlotTest, ReadsBackFromItsPngFile) {
  const IndexedBitmap plot = DopplerPlot(points_, "Beacon", false, ".");
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "venno-doppler-plot-test.png";
  ASSERT_FALSE(WritePictureFile(plot, path.string()));
  const QImage image(QString::fromStdString(path.string()));
  // QImage has already read the pixels into memory, so the file can go before they are checked.
  std::filesystem::remove(path);
  ASSERT_FALSE(image.isNull());
  const DopplerPlotFrame f = GetDopplerPlotFrame(points_, font_.TextHeight());
  EXPECT_EQ(image.width(), f.width);
  EXPECT_EQ(image.height(), f.height);
  const std::int64_t half = kHourMs / 2;
  // QImage puts the opacity in the top eight bits; the mask leaves the colour.
  EXPECT_EQ(image.pixel(f.X(points_.front().wall_ms + half), f.Y(TrackHz(half))) & 0xFFFFFF,
            kTrackColour);
  // The axes' frame.
  EXPECT_EQ(image.pixel(f.left - 1, f.top + 50) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(f.left + 50, f.top + f.area_height) & 0xFFFFFF, 0u);
}

// Without points there is no first or last time and no frequency to take a range from, yet the
// frame must still have a size.
TEST(DopplerPlot, NoPointsGiveEmptyAxes) {
  QtPictureFont font;
  SetPictureFont(&font);
  const IndexedBitmap plot = DopplerPlot({}, "", false, ".");
  EXPECT_EQ(plot.Width(), GetDopplerPlotFrame({}, font.TextHeight()).width);
  // No fixture does this here, and font ends with the test.
  SetPictureFont(nullptr);
}

TEST(TimeLabelStep, TheShortestRoundStepThatLeavesRoomForItsLabels) {
  // Labels need 90 pixels each on an axis of 800. Over 30 days a step of 3 days would leave 80 and
  // 4 days leave 106, hence 4. That span in milliseconds is too large for a 32-bit int, so its
  // product is worked out as LL.
  struct Case {
    std::int64_t span_ms;
    std::int64_t step;
  } cases[] = {
      {60'000, 10'000},            // a minute over 800 px: 133 px every 10 s
      {3'600'000, 600'000},        // an hour: 5 minutes would be 67 px
      {6 * 3'600'000, 3'600'000},  // six hours
      {86'400'000, 3 * 3'600'000},
      {30 * 86'400'000LL, 4 * 86'400'000LL},  // days beyond the table
  };
  for (const Case& c : cases) EXPECT_EQ(TimeLabelStep(c.span_ms, 800, 90), c.step) << c.span_ms;
  EXPECT_EQ(TimeLabelText(WallMilliseconds(AtPlusOne(7, 5)) + 30'000, 10'000), "07:05:30");
  // With steps of whole minutes the seconds are dropped, not rounded: 07:05:30 becomes 07:05.
  EXPECT_EQ(TimeLabelText(WallMilliseconds(AtPlusOne(7, 5)) + 30'000, 600'000), "07:05");
}

}  // namespace
