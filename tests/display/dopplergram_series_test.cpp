// A render's whole dopplergram: every column drawn by the view once, in
// pictures of at most a given width, and the overview its plot is made of.

#include "display/dopplergram_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/dopplergram_overview.h"
#include "display/dopplergram_view.h"
#include "display/plot_texts.h"
#include "tests/display/display_fakes.h"
#include "tests/display/picture_text.h"

namespace {

struct Handed {
  int number;
  IndexedBitmap picture;
};

// The view drawing columns a second apart from 07:59:00, column k with one
// black row (a row of its own for each k modulo 205), and the series copying
// each as the renderer's window does.
class DopplergramSeriesTest : public ViewTest {
 protected:
  void DrawColumns(int count) {
    for (int i = 0; i < count; ++i, ++drawn_) {
      clock_.now = FromWallMilliseconds(WallMilliseconds(At(7, 59)) + drawn_ * 1000);
      SetAllLevels(-999);
      SetLevel(drawn_ % kDisplayBins, 10);
      view_.DrawDopplerColumn();
      const std::optional<std::string> failure =
          series_.ColumnDrawn(view_.Picture(), window_.last_left, window_.last_right,
                              view_.Columns().Newest(), sink_);
      ASSERT_FALSE(failure);
    }
  }
  static int BlackRow(int column) { return kDisplayBins - 1 - column % kDisplayBins; }
  // The column shows column k's black row and no other.
  static bool ShowsColumn(const IndexedBitmap& picture, int x, int k) {
    for (int y = 0; y < kDisplayBins; ++y)
      if ((picture.GetPixel(x, y) == kBlack) != (y == BlackRow(k))) return false;
    return true;
  }

  struct ColumnWindow : RecordingWindow {
    void DopplergramColumnDrawn(int left, int right, bool) override {
      last_left = left;
      last_right = right;
    }
    int last_left = 0;
    int last_right = 0;
  };
  ColumnWindow window_;
  DopplergramView view_{rx_, window_, clock_, locale_};
  DopplergramSeries series_{locale_, "Night", 1000};
  std::vector<Handed> handed_;
  DopplergramSeries::PictureSink sink_ = [this](const IndexedBitmap& picture, int number) {
    handed_.push_back({number, picture});
    return std::optional<std::string>();
  };
  int drawn_ = 0;
};

TEST_F(DopplergramSeriesTest, EveryColumnAppearsOnceInNumberedPicturesThatStateTheirSpans) {
  DrawColumns(2300);
  ASSERT_FALSE(series_.Finish(sink_));
  ASSERT_EQ(handed_.size(), 3u);
  const int widths[] = {1000, 1000, DopplergramSeries::kMinimumWidth};
  int k = 0;
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const IndexedBitmap& picture = handed_[std::size_t(n)].picture;
    EXPECT_EQ(handed_[std::size_t(n)].number, n + 1);
    ASSERT_EQ(picture.Width(), widths[n]);
    ASSERT_EQ(picture.Height(), 237);
    const int columns = n < 2 ? 1000 : 300;
    for (int x = 0; x < columns; ++x, ++k) ASSERT_TRUE(ShowsColumn(picture, x, k)) << x;
    // The rest of the last picture is white above the separator.
    if (n == 2) {
      EXPECT_EQ(picture.GetPixel(columns, BlackRow(k)), kWhite);
    }
    const ColumnSettings settings = view_.Columns().Newest().settings;
    const auto time_of = [&](int column) {
      return FromWallMilliseconds(WallMilliseconds(At(7, 59)) + column * 1000LL);
    };
    EXPECT_TRUE(ShowsTextAt(picture, 3, 220,
                            SpanAnnotation(locale_, time_of(k - columns), time_of(k - 1),
                                           settings, "Night")));
  }
  EXPECT_EQ(series_.Columns(), 2300);
  EXPECT_EQ(series_.Pictures(), 3);
}

TEST_F(DopplergramSeriesTest, AnHourLabelLeftOfItsColumnIsCopiedWithIt) {
  // 08:00 turns at column 60: its label reaches back over columns drawn
  // before, which the series must copy again.
  DrawColumns(100);
  ASSERT_FALSE(series_.Finish(sink_));
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].number, 0);
  const IndexedBitmap& picture = handed_[0].picture;
  const int label_left = 60 - picture.TextWidth("08") - 1;
  EXPECT_TRUE(ShowsTextAt(picture, label_left, 206, "08"));
  EXPECT_EQ(picture.GetPixel(60, 219), kBlack);
}

TEST_F(DopplergramSeriesTest, NoColumnGivesOneBlankPictureWithItsTitle) {
  ASSERT_FALSE(series_.Finish(sink_));
  ASSERT_EQ(handed_.size(), 1u);
  EXPECT_EQ(handed_[0].number, 0);
  EXPECT_EQ(handed_[0].picture.Width(), DopplergramSeries::kMinimumWidth);
  EXPECT_EQ(handed_[0].picture.GetPixel(10, 100), kWhite);
  EXPECT_TRUE(ShowsTextAt(handed_[0].picture, 3, 220, "Night"));
}

TEST_F(DopplergramSeriesTest, APictureThatCannotBeWrittenIsReported) {
  sink_ = [](const IndexedBitmap&, int) { return std::optional<std::string>("disk full"); };
  DrawColumns(1000);
  clock_.now = At(9, 0);
  view_.DrawDopplerColumn();
  EXPECT_EQ(series_.ColumnDrawn(view_.Picture(), window_.last_left, window_.last_right,
                                view_.Columns().Newest(), sink_),
            "disk full");
}

// Columns as the overview takes them: one view column at x = 0.
class OverviewFeed {
 public:
  void Add(DopplergramOverview& overview, std::uint8_t grey, int dark_row, std::int64_t ms) {
    std::vector<std::uint8_t> greys(kDisplayBins, grey);
    if (dark_row >= 0) greys[std::size_t(dark_row)] = 0;
    view_.SetColumnGreys(0, 0, greys);
    overview.Add(view_, 0, {FromWallMilliseconds(ms), {1150, 1000, 0, 4}});
  }

 private:
  IndexedBitmap view_ = IndexedBitmap::DopplergramPicture();
};

constexpr std::int64_t kStart = 1'797'552'000'000;  // 2026-12-18 00:00 UTC

TEST(DopplergramOverview, AOneColumnPingInThreeHoursKeepsItsPixel) {
  // Three hours of columns 128 ms apart, light noise, one black column.
  constexpr std::int64_t kColumns = 84375;
  constexpr std::int64_t kPing = 45583;
  DopplergramOverview overview;
  OverviewFeed feed;
  for (std::int64_t c = 0; c < kColumns; ++c)
    feed.Add(overview, std::uint8_t(200 + c % 40), c == kPing ? 97 : -1, kStart + 128 * (c + 1));
  IndexedBitmap picture(792, kDisplayBins, IndexedBitmap::GreyPalette());
  ColumnTimes times;
  overview.Draw(picture, times);
  const int pixel = int(kPing * 792 / kColumns);
  EXPECT_EQ(picture.GetPixel(pixel, 97), kBlack);
  for (int x : {pixel - 2, pixel + 2}) EXPECT_EQ(picture.GetPixel(x, 97), Grey(200)) << x;
  // Each pixel holds the darkest of its columns: the noise's 200.
  EXPECT_EQ(picture.GetPixel(100, 10), Grey(200));
  // The time axis spans the three hours, to the last column's time.
  ASSERT_EQ(times.Size(), 792);
  EXPECT_EQ(WallMilliseconds(times.At(0).time), kStart + 128);
  EXPECT_EQ(WallMilliseconds(times.Newest().time), kStart + 128 * kColumns);
  EXPECT_EQ(overview.PixelText(792, "."), "one pixel 13.6 s, the strongest of its 107 columns");
}

TEST(DopplergramOverview, FewerColumnsThanPixelsAreStretchedOverTheWidth) {
  DopplergramOverview overview;
  OverviewFeed feed;
  for (int c = 0; c < 100; ++c) feed.Add(overview, std::uint8_t(100 + c), -1, kStart + 128 * c);
  IndexedBitmap picture(792, kDisplayBins, IndexedBitmap::GreyPalette());
  ColumnTimes times;
  overview.Draw(picture, times);
  for (int p = 0; p < 792; ++p) {
    const int column = p * 100 / 792;
    ASSERT_EQ(picture.GetPixel(p, 50), Grey(100 + column)) << p;
    ASSERT_EQ(WallMilliseconds(times.At(p).time), kStart + 128 * column) << p;
  }
  EXPECT_EQ(overview.PixelText(792, ","), "one pixel 0,016 s");
}

}  // namespace
