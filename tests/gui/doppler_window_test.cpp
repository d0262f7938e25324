/*
 * Tests the chart window that plots frequency against time, using a real window shown on screen.
 * The fixture fills it with a two-hour track and fits the view; the tests then read the axes, the
 * point counts and the saved files. Much of it turns on whether the view follows new points: a fit
 * turns following on, a zoom turns it off. Added points reach a following view only at the
 * window's timed refresh, so tests that add points wait for that before looking at the axes.
 */
#include "gui/doppler_window.h"

#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <cmath>

#include "display/column_times.h"
#include "display/plot_texts.h"
#include "picture/qt_picture_font.h"
#include "tests/display/display_fakes.h"

namespace {

// At UTC+1.
LocalTime AtPlusOne(int hour, int minute) {
  LocalTime t = At(hour, minute);
  t.utc_offset_seconds = 3600;
  return t;
}

// Two hours of a beacon drifting up by a hertz, a column every 1.28 s, and
// one far stray.
class DopplerWindowTest : public testing::Test {
 protected:
  // 7,200,000 ms at 1280 ms a column gives 5625 steps and so 5626 points, the last exactly at
  // 08:00. A fatal failure in here keeps the test body from running.
  void SetUp() override {
    const std::int64_t start = WallMilliseconds(AtPlusOne(6, 0));
    for (std::int64_t t = 0; t <= 2 * 3'600'000; t += 1280) {
      LocalTime time = FromWallMilliseconds(start + t);
      // A count of wall milliseconds carries no offset, so it is set again on each time.
      time.utc_offset_seconds = 3600;
      const bool stray = t == 1280 * 1000;
      // The conversion to Extended comes before the division; in integers the quotient would stay
      // 0 until the last point.
      window_.addPoint(time, stray ? 1200.0L : 1000 + Extended(t) / 7'200'000);
    }
    window_.resize(900, 520);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // Fits at once, so the tests need not wait for the refresh timer.
    window_.fitAll();
  }

  // Returns after the window's next refresh, which fits the view to new
  // points when it follows them.
  void WaitForRefresh() {
    // Looking among direct children only keeps out timers that belong to the chart's nested
    // widgets. An assertion that fails here ends this helper, not the test that called it.
    auto* refresh = window_.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(refresh, nullptr);
    QSignalSpy refreshed(refresh, &QTimer::timeout);
    ASSERT_TRUE(refreshed.wait(10000));
  }

  double TimeSpan() const { return window_.timeAxis()->max() - window_.timeAxis()->min(); }
  double FrequencySpan() const {
    return window_.frequencyAxis()->max() - window_.frequencyAxis()->min();
  }

  // False labels the axis in local time, true in UTC.
  DopplerWindow window_{false};
};

TEST_F(DopplerWindowTest, FitsTheTrackAndLabelsTheAxesInTime) {
  EXPECT_TRUE(window_.following());
  // The stray is kept among the points, though the fitted frequency axis below leaves it out.
  EXPECT_EQ(window_.keptPoints(), 5626);
  // The two hours, the track's hertz (not the stray's).
  EXPECT_DOUBLE_EQ(window_.timeAxis()->min(), double(WallMilliseconds(AtPlusOne(6, 0))));
  EXPECT_NEAR(TimeSpan(), 7'200'000, 1280);
  EXPECT_LT(window_.frequencyAxis()->min(), 1000.02);
  EXPECT_GT(window_.frequencyAxis()->max(), 1000.98);
  EXPECT_LT(window_.frequencyAxis()->max(), 1001.2);
  // At most two dots a pixel column, not all five thousand.
  EXPECT_GT(window_.shownPoints(), 200);
  // The bound is generous for a window 900 wide, yet well under the 5626 points kept.
  EXPECT_LE(window_.shownPoints(), 2 * 2000);
  // Local times, at round steps: 06:00, 06:15 or 06:30 ... 08:00.
  const QStringList labels = window_.timeAxis()->categoriesLabels();
  ASSERT_GE(labels.size(), 3);
  EXPECT_EQ(labels.front(), QStringLiteral("06:00"));
  EXPECT_EQ(labels.back(), QStringLiteral("08:00"));
  EXPECT_EQ(window_.timeAxis()->titleText(), QStringLiteral("Time (local)"));
}

TEST_F(DopplerWindowTest, UtcTimesOnTheAxis) {
  DopplerWindow utc(true);
  utc.addPoint(AtPlusOne(7, 0), 1000);
  utc.addPoint(AtPlusOne(7, 30), 1000.5L);
  utc.fitAll();
  // 07:00 at UTC+1 is 06:00 UTC, and the time axis starts at the first point with no margin.
  EXPECT_DOUBLE_EQ(utc.timeAxis()->min(), double(WallMilliseconds(AtPlusOne(6, 0))));
  EXPECT_EQ(utc.timeAxis()->titleText(), QStringLiteral("Time (UTC)"));
}

// Follows one view through zoom, pan, key and fit, each step measured from the one before, so the
// order matters.
TEST_F(DopplerWindowTest, ZoomsPansAndFitsAgain) {
  const double middle = (window_.timeAxis()->min() + window_.timeAxis()->max()) / 2;
  const double span = TimeSpan();
  const double hertz = FrequencySpan();
  window_.zoomBy(4);
  EXPECT_FALSE(window_.following());
  EXPECT_NEAR(TimeSpan(), span / 4, 1);
  EXPECT_NEAR(FrequencySpan(), hertz / 4, 1e-9);
  EXPECT_NEAR((window_.timeAxis()->min() + window_.timeAxis()->max()) / 2, middle, 1);
  // The finer span gets finer labels.
  EXPECT_GT(window_.timeAxis()->categoriesLabels().size(), 2);

  const double before = window_.timeAxis()->min();
  window_.panBy(0.5, 0);
  // Panning counts in parts of the visible span: half of a quarter is an eighth, 900,000 ms. The
  // Left key then goes back a tenth of the quarter, a fortieth or 180,000 ms.
  EXPECT_NEAR(window_.timeAxis()->min() - before, span / 8, 1);
  QTest::keyClick(&window_, Qt::Key_Left);
  EXPECT_NEAR(window_.timeAxis()->min() - before, span / 8 - span / 40, 1);

  // New points do not move a view the user chose.
  const double chosen = window_.timeAxis()->min();
  window_.addPoint(AtPlusOne(8, 1), 1001);
  WaitForRefresh();
  EXPECT_EQ(window_.timeAxis()->min(), chosen);

  QTest::keyClick(&window_, Qt::Key_Home);
  EXPECT_TRUE(window_.following());
  // The fit takes in the point at 08:01 that the chosen view had ignored: 121 minutes.
  EXPECT_NEAR(TimeSpan(), 7'260'000, 1280);
  // Following again: the next point widens the view after the refresh.
  window_.addPoint(AtPlusOne(8, 2), 1001);
  WaitForRefresh();
  EXPECT_NEAR(TimeSpan(), 7'320'000, 1280);
}

// The chart is zoomed directly, not through zoomBy, and the window still has to notice. Qt's
// zoomIn halves the span, two hours to one.
TEST_F(DopplerWindowTest, TheChartsOwnZoomStopsFollowing) {
  window_.chartView()->chart()->zoomIn();
  EXPECT_FALSE(window_.following());
  EXPECT_NEAR(TimeSpan(), 3'600'000, 1300);
}

TEST_F(DopplerWindowTest, SavesAsPngOrSvg) {
  window_.setDescription([] { return std::string("Centre 1000.00 Hz  Width 10 Hz  Night"); });
  QTemporaryDir folder;
  const QString png = folder.filePath(QStringLiteral("doppler.png"));
  const QString svg = folder.filePath(QStringLiteral("doppler.SVG"));
  // The result is an error text, empty on success, so false means saved. The upper-case extension
  // must still select SVG.
  EXPECT_FALSE(window_.saveChart(png));
  EXPECT_FALSE(window_.saveChart(svg));
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), window_.chartView()->size() * window_.devicePixelRatio());
  // Dots of the track's colour somewhere.
  int track = 0;
  // The mask drops the alpha byte, so only the colour is compared.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) track += (image.pixel(x, y) & 0xFFFFFF) == kTrackColour;
  EXPECT_GT(track, 100);
  QFile drawing(svg);
  ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
  const QByteArray text = drawing.readAll();
  EXPECT_TRUE(text.contains("<svg"));
  EXPECT_TRUE(text.contains("06:00"));
  // Titled as the exported plot is: the span shown, the settings, the title.
  const std::string line = WallSpanText(std::llround(window_.timeAxis()->min()),
                                        std::llround(window_.timeAxis()->max()), false) +
                           "  Centre 1000.00 Hz  Width 10 Hz  Night";
  // The last digit of the minute is left open.
  EXPECT_TRUE(line.starts_with("2026-12-17 06:0")) << line;
  EXPECT_TRUE(text.contains(QByteArray::fromStdString(line))) << line;
  // The long title goes into the saved file but must not stay on the window's chart.
  EXPECT_EQ(window_.chartView()->chart()->title(), "Refined peak frequency");

  const std::optional<std::string> failure =
      window_.saveChart(folder.filePath(QStringLiteral("missing/doppler.png")));
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("Cannot write"), std::string::npos);
  // A failed save must not create the folder it lacked.
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing"))));
}

}  // namespace
