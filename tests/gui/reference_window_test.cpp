// A reference receiver in the window: what the status bar, the peak log, the
// Doppler window and Setup make of it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QValueAxis>
#include <cmath>
#include <numbers>
#include <vector>

#include "gui/doppler_window.h"
#include "tests/app/peak_csv.h"
#include "tests/gui/window_test_fixture.h"

namespace {

constexpr double kUnknownHz = 1000.1234;
// The card runs 30 ppm fast: every frequency arrives divided by this.
constexpr double kCardFast = 1 + 30e-6;

class ReferenceWindowTest : public WindowTest {
 protected:
  // The window with a reference at 1000 Hz on the second channel, tuned to
  // the 10 Hz width at 1000 Hz.
  void StartWithReference() {
    MakeWindow(clock_);
    window_->setSettingsFile(settings_path_);
    ReferenceSettings reference;
    reference.frequency_hz = 1000;
    reference.second_channel = true;
    window_->setReference(reference);
    window_->startUp();
    window_->show();
    window_->receiver().SetScanWidth(9);
    window_->receiver().SetCentreFreq(1000);
  }

  // Stereo frames as the card delivers them, the unknown on the left and the
  // reference (or silence) on the right, a second of the clock each 8000.
  void Feed(double seconds, bool reference_on) {
    std::vector<std::int16_t> frames;
    for (int n = 0; n < int(seconds * 8000); ++n, ++sample_) {
      const double t = double(sample_) / 8000 / kCardFast;
      frames.push_back(
          std::int16_t(std::lround(6000 * std::sin(2 * std::numbers::pi * kUnknownHz * t))));
      frames.push_back(
          reference_on ? std::int16_t(std::lround(6000 * std::sin(2 * std::numbers::pi * 1000 * t)))
                       : std::int16_t(0));
      if (frames.size() == 1024 || n + 1 == int(seconds * 8000)) {
        window_->input().ProcessSamples(frames);
        frames.clear();
      }
      if (sample_ % 8000 == 7999) {
        clock_.now.second = (clock_.now.second + 1) % 60;
        if (clock_.now.second == 0) ++clock_.now.minute;
      }
    }
  }

  // Setup opened and, unless press is false, "Use measured rate" pressed and
  // OK; what the rate box showed before and after.
  std::pair<QString, QString> RunSetup(bool press) {
    auto* dialog = new SetupDialog(window_.get());
    window_->setSetupDialog(dialog);
    std::pair<QString, QString> shown;
    bool enabled = false;
    QTimer::singleShot(0, [&] {
      shown.first = dialog->controls().sampleRateEdit->text();
      enabled = dialog->controls().useMeasuredRateButton->isEnabled();
      if (press) QTest::mouseClick(dialog->controls().useMeasuredRateButton, Qt::LeftButton);
      shown.second = dialog->controls().sampleRateEdit->text();
      dialog->accept();
    });
    ui().setupAction->trigger();
    EXPECT_EQ(enabled, press);
    return shown;
  }

  std::int64_t sample_ = 0;
};

TEST_F(ReferenceWindowTest, StatusLogDopplerWindowAndSetupFollowTheReference) {
  StartWithReference();
  EXPECT_EQ(Text(ui().referenceStatus), "Reference: no column yet");
  const std::string log = Path("peaks.csv");
  window_->log_name = QString::fromStdString(log);
  ui().logPeaksAction->trigger();

  Feed(65, true);
  const std::string status = Text(ui().referenceStatus);
  EXPECT_TRUE(status.starts_with("Reference 999.9700 Hz, x1.0000300")) << status;
  {
    const PeakCsv csv(log);
    ASSERT_GE(csv.Rows(), 5u);
    EXPECT_EQ(csv.Header().back(), "corrected_peak_hz");
    const std::size_t last = csv.Rows() - 1;
    EXPECT_NEAR(csv.Number(last, "corrected_peak_hz"), kUnknownHz, 0.0005);
    EXPECT_NEAR(csv.Number(last, "fine_peak_hz"), kUnknownHz / kCardFast, 0.0005);
  }
  // Only corrected points, and only those.
  DopplerWindow* doppler = window_->dopplerWindow();
  const int plotted = doppler->keptPoints();
  EXPECT_GE(plotted, 2);
  doppler->fitAll();
  const double middle = (doppler->frequencyAxis()->min() + doppler->frequencyAxis()->max()) / 2;
  EXPECT_NEAR(middle, kUnknownHz, 0.001);

  // The card's real rate, 30 ppm above the nominal 8000, for Setup to take.
  const auto [before, after] = RunSetup(true);
  EXPECT_EQ(before, "8000");
  EXPECT_EQ(after, "8000.2400");
  EXPECT_EQ(window_->receiver().SampleRate(), 8000.24L);

  // The reference switched off: the status says so, the log leaves the
  // correction empty, the plot gets no point, Setup offers nothing.
  Feed(45, false);
  EXPECT_EQ(Text(ui().referenceStatus), "Reference lost: no correction");
  const PeakCsv csv(log);
  EXPECT_EQ(csv.Cell(csv.Rows() - 1, "rate_correction"), "");
  EXPECT_EQ(csv.Cell(csv.Rows() - 1, "corrected_peak_hz"), "");
  EXPECT_LE(doppler->keptPoints(), plotted + 1);
  RunSetup(false);
}

}  // namespace
