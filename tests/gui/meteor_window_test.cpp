// The echo counter in the window: its switch, the status bar's echoes of
// this hour and the last, and the Meteor Counts window.
#include <gtest/gtest.h>

#include <QAction>
#include <QBarSet>
#include <QImage>
#include <QTableWidget>
#include <span>
#include <vector>

#include "display/clock.h"
#include "display/time_strip.h"
#include "gui/meteor_counts_window.h"
#include "gui/picture_widget.h"
#include "gui/window_meteors.h"
#include "tests/analysis/test_recording.h"
#include "tests/gui/window_test_fixture.h"

namespace {

// 2026-12-17 06:59:50 UTC.
constexpr std::int64_t kStartMs = 1797490790000;

class MeteorWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    clock_.now = FromWallMilliseconds(kStartMs);
    Start();
    window_->receiver().SetScanWidth(2);
    window_->receiver().SetCentreFreq(1000);
    counter_ = new WindowMeteors(*window_, std::make_unique<LiveMeteors>(MeteorSettings(),
                                                                       StationSettings(), ""),
                                 true);
  }

  // The samples as the card delivers them, the clock a tick on with each
  // tick's samples.
  void Feed(std::span<const std::int16_t> samples) {
    for (std::size_t at = 0; at + 256 <= samples.size(); at += 256) {
      window_->input().ProcessSamples(samples.subspan(at, 256));
      fed_ += 256;
      clock_.now = FromWallMilliseconds(kStartMs + fed_ * 1000 / 8000);
    }
    counter_->refresh();
  }

  // Echoes at 3 s (06:59:53) and at 13 s and 16 s (07:00:03, 07:00:06).
  static std::vector<std::int16_t> Night() {
    RecordingPlan plan;
    plan.seconds = 20;
    plan.echoes = {{3, 0.5, 20, 1000, -5}, {13, 0.5, 20, 1000, 0}, {16, 0.8, 20, 1010, -5}};
    return MakeRecording(plan);
  }

  WindowMeteors* counter_ = nullptr;
  std::int64_t fed_ = 0;
};

TEST_F(MeteorWindowTest, TheStatusBarShowsTheEchoesOfThisHourAndTheLastWhileCounting) {
  EXPECT_TRUE(counter_->switchAction()->isChecked());
  Feed(Night());
  EXPECT_EQ(counter_->status()->text(), QStringLiteral("Echoes this hour 2, last hour 1"));
  EXPECT_TRUE(counter_->status()->isVisible());

  // Switched off, the counter hears nothing more and says nothing.
  counter_->switchAction()->trigger();
  EXPECT_FALSE(counter_->on());
  EXPECT_FALSE(counter_->status()->isVisible());
  Feed(Night());
  EXPECT_EQ(counter_->meteors().Watch().ThisHour(), 2);
  counter_->switchAction()->trigger();
  EXPECT_TRUE(counter_->status()->isVisible());
}

TEST_F(MeteorWindowTest, MeteorCountsShowsTheLast48HoursAndTheLastHoursEvents) {
  Feed(Night());
  counter_->countsAction()->trigger();
  MeteorCountsWindow* shown = counter_->countsWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // Neither hour was observed whole: both are the grey bars of a part.
  ASSERT_EQ(shown->partBars()->count(), MeteorCountsWindow::kHoursShown);
  ASSERT_EQ(shown->observedBars()->count(), MeteorCountsWindow::kHoursShown);
  EXPECT_EQ(shown->partBars()->at(47), 2);
  EXPECT_EQ(shown->partBars()->at(46), 1);
  EXPECT_EQ(shown->partBars()->at(45), 0);
  EXPECT_EQ(shown->observedBars()->sum(), 0);

  // The newest first, times of day to the millisecond.
  const QTableWidget* events = shown->events();
  ASSERT_EQ(events->rowCount(), 3);
  const auto second = [events](int row) {
    const QString time = events->item(row, 0)->text();
    return time.left(2).toInt() * 3600 + time.mid(3, 2).toInt() * 60 + time.mid(6).toDouble();
  };
  EXPECT_NEAR(second(0), 7 * 3600 + 6, 0.2);
  EXPECT_NEAR(second(2), 6 * 3600 + 59 * 60 + 53, 0.2);
  EXPECT_EQ(events->item(0, 5)->text(), QStringLiteral("meteor"));
}

// The columns under which the time strip, as the window shows it, has an
// echo's mark: the strip's bottom rows in the marks' colour.
std::vector<int> MarkedColumns(MainWindow& window) {
  const QImage strip =
      window.controls().timeStrip->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb mark = 0xFF000000 | kEchoMarkColour;
  std::vector<int> columns;
  for (int x = 0; x < strip.width(); ++x) {
    const bool marked = strip.pixel(x, strip.height() - 1) == mark &&
                        strip.pixel(x, strip.height() - 4) == mark &&
                        strip.pixel(x, strip.height() - 5) != mark;
    if (marked) columns.push_back(x);
  }
  return columns;
}

TEST_F(MeteorWindowTest, EachCountedEchoIsMarkedOnTheTimeStripUnderItsColumn) {
  EXPECT_TRUE(counter_->marksAction()->isChecked());
  Feed(Night());
  const std::vector<int> marked = MarkedColumns(*window_);
  ASSERT_EQ(marked.size(), 3u);
  // Each mark stands under the column that took in its echo: the column's
  // time within the echo (start to end, and a column's width after).
  const ColumnTimes& columns = window_->dopplergram().Columns();
  const double starts[] = {3, 13, 16};
  const double lengths[] = {0.5, 0.5, 0.8};
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const double second =
        double(WallMilliseconds(ToUtc(columns.At(marked[i]).time)) - kStartMs) / 1000;
    EXPECT_GE(second, starts[i]) << i;
    EXPECT_LE(second, starts[i] + lengths[i] + 0.1) << i;
  }

  // Switched off, the strip has no mark; on again, they are back.
  counter_->marksAction()->trigger();
  EXPECT_FALSE(counter_->marksOn());
  EXPECT_TRUE(MarkedColumns(*window_).empty());
  counter_->marksAction()->trigger();
  EXPECT_EQ(MarkedColumns(*window_), marked);
  // Nor while the counter is off, the switch then unavailable.
  counter_->switchAction()->trigger();
  EXPECT_TRUE(MarkedColumns(*window_).empty());
  EXPECT_FALSE(counter_->marksAction()->isEnabled());
}

TEST_F(MeteorWindowTest, AnEchoScrolledOffTheDopplergramLosesItsMark) {
  Feed(Night());
  const std::vector<int> before = MarkedColumns(*window_);
  ASSERT_EQ(before.size(), 3u);
  // Quiet, a second at a time, till the first echo's column leaves the
  // screen: the two later marks stay, moved left with their columns.
  RecordingPlan quiet;
  quiet.seconds = 1;
  const std::vector<std::int16_t> second = MakeRecording(quiet);
  std::vector<int> marked = before;
  for (int i = 0; i < 1000 && marked.size() == 3; ++i) {
    Feed(second);
    marked = MarkedColumns(*window_);
  }
  ASSERT_EQ(marked.size(), 2u);
  const int moved = before[2] - marked[1];
  EXPECT_GT(moved, before[0]);
  EXPECT_EQ(before[1] - marked[0], moved);
}

}  // namespace
