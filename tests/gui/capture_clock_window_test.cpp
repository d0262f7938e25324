#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/capture_clock.h"
#include "display/system_clock.h"
#include "gui/setup_dialog.h"
#include "tests/gui/window_test_fixture.h"

namespace {

constexpr std::int64_t kSeven = 1797490800000;  // 2026-12-17T07:00:00Z

// The window on the capture's own clock, the system clock's time in wall_.
class CaptureClockWindowTest : public WindowTest {
 protected:
  void StartOnTheCaptureClock() {
    MakeWindow(capture_);
    window_->setSettingsFile(settings_path_);
    window_->setCaptureClock(&capture_);
    window_->startUp();
  }

  // 1.024 s of samples, delivered as they end.
  void DeliverASecond() {
    ASSERT_NE(backend_.device, nullptr);
    const std::vector<std::int16_t> samples(8192, 1000);
    wall_ += 1024;
    backend_.device->filler.Write(samples.data(), samples.size());
    window_->capture().DeliverBuffers(window_->receiver());
  }

  // Setup opened and OK pressed, with "Use measured rate" first unless press
  // is false; the button's state and tip as shown.
  struct SetupSeen {
    bool enabled = false;
    QString tip;
  };
  SetupSeen RunSetup(bool press) {
    auto* dialog = new SetupDialog(window_.get());
    dialog->listDevices(window_->capture().DeviceNames());
    window_->setSetupDialog(dialog);
    SetupSeen seen;
    QTimer::singleShot(0, [&] {
      QPushButton* button = dialog->controls().useMeasuredRateButton;
      seen.enabled = button->isEnabled();
      seen.tip = button->toolTip();
      if (press) QTest::mouseClick(button, Qt::LeftButton);
      dialog->accept();
    });
    ui().setupAction->trigger();
    return seen;
  }

  std::int64_t wall_ = kSeven;
  std::ostringstream drift_;
  CaptureClock capture_{SystemClock::Zone::Utc, drift_, [this] { return wall_; }};
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::int64_t RowMilliseconds(const std::string& row) {
  return ((std::stoi(row.substr(11, 2)) * 60 + std::stoi(row.substr(14, 2))) * 60 +
          std::stoi(row.substr(17, 2))) *
             1000 +
         std::stoi(row.substr(20, 3));
}

// The capture closed and opened again (Setup here; a card lost and back at
// a station): the dopplergram marks the gap with a column of its own, the
// log gets no row for it, and the next row's time shows how long it was.
// The capture's first open is no gap.
TEST_F(CaptureClockWindowTest, AReopenedCaptureIsMarkedInTheDopplergramAndNotInTheLog) {
  StartOnTheCaptureClock();
  const std::string log = Path("peaks.csv");
  window_->log_name = QString::fromStdString(log);
  ui().logPeaksAction->trigger();
  DeliverASecond();
  DeliverASecond();
  wall_ += 60'000;
  RunSetup(false);
  DeliverASecond();
  DeliverASecond();
  Stop();

  const std::vector<std::string> rows = Lines(log);
  ASSERT_EQ(rows.size(), 1u + 4 * 32);
  const std::int64_t before = RowMilliseconds(rows[64]);
  const std::int64_t after = RowMilliseconds(rows[65]);
  EXPECT_EQ(before, 7 * 3'600'000 + 2048);
  EXPECT_EQ(after - before, 60'000 + 32) << rows[65];
  EXPECT_EQ(drift_.str(), "");
}

TEST_F(CaptureClockWindowTest, TheGapColumnStandsBetweenTheColumnsBeforeAndAfter) {
  StartOnTheCaptureClock();
  DeliverASecond();
  EXPECT_FALSE(window_->dopplergram().Columns().Newest().gap);
  wall_ += 5000;
  RunSetup(false);
  DeliverASecond();
  const ColumnTimes& columns = window_->dopplergram().Columns();
  ASSERT_EQ(columns.Size(), 32 + 1 + 32);
  for (int i = 0; i < columns.Size(); ++i) EXPECT_EQ(columns.At(i).gap, i == 32) << i;
  const IndexedBitmap& picture = window_->dopplergram().Picture();
  EXPECT_EQ(picture.GetPixel(32, 0), kBlack);
  EXPECT_EQ(picture.GetPixel(32, DopplergramView::kGapDash), kWhite);
}

// Without a reference receiver, Setup offers the card's rate as the system
// clock measured it, with its uncertainty in the button's tip; the status
// bar shows it once ten minutes are covered.
TEST_F(CaptureClockWindowTest, SetupOffersTheCardsRateByTheSystemClock) {
  StartOnTheCaptureClock();
  window_->StatusDue();
  EXPECT_TRUE(ui().cardRateStatus->isHidden());
  EXPECT_FALSE(RunSetup(false).enabled);
  // Twenty minutes of a card at 8000.4 Hz, its buffers up to 40 ms late.
  for (int tick = 0; tick < 20 * 60 * 8000 / 256; ++tick) {
    const long double taken = (tick + 1) * 256 * 1000.0L / 8000.4L;
    wall_ = kSeven + std::int64_t(std::floor(taken)) + tick * 7 % 41;
    capture_.SamplesPassed(256, 8000);
  }
  window_->StatusDue();
  EXPECT_FALSE(ui().cardRateStatus->isHidden());
  EXPECT_EQ(ui().cardRateStatus->text(), "Card rate 8000.40 Hz by the system clock over 20 min");

  const SetupSeen seen = RunSetup(true);
  EXPECT_TRUE(seen.enabled);
  EXPECT_TRUE(
      seen.tip.startsWith("Card rate 8000.40 Hz by the system clock over 20 min, \u00b1 0.0"))
      << seen.tip.toStdString();
  EXPECT_NEAR(double(window_->receiver().SampleRate()), 8000.4, 0.01);
  // The capture opened again measures afresh.
  window_->StatusDue();
  EXPECT_TRUE(ui().cardRateStatus->isHidden());
}

}  // namespace
