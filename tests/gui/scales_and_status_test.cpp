// The scales around the pictures and the status bar: what the window shows
// of the receiver's tuning, its columns' times and its measurements.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "display/picture_scales.h"
#include "gui/picture_widget.h"
#include "picture/picture_file.h"
#include "tests/display/picture_text.h"
#include "tests/gui/window_test_fixture.h"

namespace {

// What the widget shows on screen is the picture, pixel for pixel.
void ExpectShows(PictureWidget* widget, const IndexedBitmap& picture) {
  const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = ToQImage(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), expected.size());
  EXPECT_TRUE(shown == expected) << widget->objectName().toStdString();
}

class ScalesAndStatusTest : public WindowTest {
 protected:
  // Two ticks a second from 07:00:00 on, minutes 120 columns apart; at the
  // interval of start-up each tick draws a column.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      const int ms = 500 * ticks_++;
      clock_.now = At(7 + ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
      window_->tick().OnTick();
    }
  }
  int ticks_ = 0;
};

// Each retune, from any control, draws both frequency scales for the new
// centre and width, and the widgets show them.
TEST_F(ScalesAndStatusTest, FrequencyScalesFollowEveryRetune) {
  Start();
  const auto expect_tuned_to = [&](Extended centre, Extended output_rate) {
    PictureScales expected;
    ASSERT_TRUE(expected.Tune(centre, output_rate, "."));
    ExpectShows(ui().spectrumScale, expected.SpectrumScale());
    ExpectShows(ui().dopplergramScale, expected.DopplergramScale());
  };
  expect_tuned_to(1600, 4000);
  const IndexedBitmap& scale = window_->scales().SpectrumScale();
  // 1000 Hz is 38.4 bins below the centre: column 24 + 102 - 38.4.
  EXPECT_TRUE(ShowsTextAt(scale, 88 - scale.TextWidth("1000") / 2, 5, "1000"));

  QTest::mouseClick(ui().spectrumPicture, Qt::LeftButton, {}, QPoint(102 + 32, 50));
  expect_tuned_to(2100, 4000);
  for (int narrower = 0; narrower < 11; ++narrower) window_->narrowScan();
  expect_tuned_to(window_->receiver().CentreFreq(), 3.125);
  ui().centreFrequencyEdit->setText("1000.25");
  QTest::keyClick(ui().centreFrequencyEdit, Qt::Key_Return);
  expect_tuned_to(1000.25L, 3.125);
}

// Both frequency scales say "Hz"; the level scale left of the spectrum gives
// its grid lines in dB and follows the gain, the widget showing it.
TEST_F(ScalesAndStatusTest, ScalesSayTheirUnitsAndTheLevelsFollowTheGain) {
  Start();
  const IndexedBitmap& spectrum = window_->scales().SpectrumScale();
  EXPECT_TRUE(ShowsTextAt(spectrum, spectrum.Width() - spectrum.TextWidth("Hz") - 1, 5, "Hz"));
  const IndexedBitmap& rows = window_->scales().DopplergramScale();
  EXPECT_TRUE(ShowsTextAt(rows, 6, rows.Height() - rows.TextHeight() - 2, "Hz"));

  const IndexedBitmap& levels = window_->scales().LevelScale();
  const int h = levels.TextHeight();
  // Right-aligned to the ticks, centred on the grid lines 27.5 rows apart;
  // the floor's label moved up into the strip.
  const auto shows = [&](const std::string& text, int top) {
    return ShowsTextAt(levels, levels.Width() - 6 - levels.TextWidth(text), top, text);
  };
  struct Gain {
    int steps;
    const char* top;     // at the first grid line, 10 dB under the top
    const char* floor;   // at the floor
  };
  for (const Gain& g : {Gain{0, "50", "0"}, Gain{2, "30", "-20"}, Gain{-3, "80", "30"}}) {
    while (window_->receiver().Gain() < g.steps) window_->raiseGain();
    while (window_->receiver().Gain() > g.steps) window_->lowerGain();
    EXPECT_TRUE(shows("dB", 0)) << g.steps;
    EXPECT_TRUE(shows(g.top, 27 - h / 2)) << g.steps;
    EXPECT_TRUE(shows(g.floor, levels.Height() - h)) << g.steps;
    ExpectShows(ui().levelScale, levels);
  }
}

// The time strip labels the minutes as the columns come, follows a clear,
// and names the zone.
TEST_F(ScalesAndStatusTest, TimeStripLabelsTheColumnsAsTheyCome) {
  Start();
  const IndexedBitmap& strip = window_->scales().TimeStrip();
  EXPECT_TRUE(ShowsTextAt(strip, strip.Width() - strip.TextWidth("local") - 2, 5, "local"));
  Ticks(250);
  // Columns 120 and 240 are the first of 07:01 and 07:02.
  for (const auto& [column, text] : {std::pair{120, "07:01"}, std::pair{240, "07:02"}})
    EXPECT_TRUE(ShowsTextAt(strip, column - strip.TextWidth(text) / 2, 5, text)) << text;
  ExpectShows(ui().timeStrip, strip);

  window_->clearDopplergram();
  EXPECT_FALSE(ShowsTextAt(strip, 120 - strip.TextWidth("07:01") / 2, 5, "07:01"));
  ExpectShows(ui().timeStrip, strip);
}

TEST_F(ScalesAndStatusTest, TimeStripUnderUtcSaysSo) {
  MakeWindow(clock_);
  window_->setSettingsFile(settings_path_);
  window_->setUtc(true);
  window_->startUp();
  const IndexedBitmap& strip = window_->scales().TimeStrip();
  EXPECT_TRUE(ShowsTextAt(strip, strip.Width() - strip.TextWidth("UTC") - 2, 5, "UTC"));
}

// Once a second the refined peak and the noise floor of the newest
// spectrum; auto-save, the peak log and lost input as they change.
TEST_F(ScalesAndStatusTest, StatusBarSaysWhatIsMeasuredAndWhatRuns) {
  Start();
  EXPECT_EQ(Text(ui().autoSaveStatus), "Auto-save off");
  EXPECT_EQ(Text(ui().peakLogStatus), "Peak log off");
  EXPECT_EQ(Text(ui().samplesLostStatus), "No input lost");

  // 0.3 bin above display index 110 (1725 Hz) at 3200 Hz wide: 1729.6875 Hz.
  const auto feed = [&](int samples) {
    static double phase = 0;
    for (int i = 0; i < samples; ++i) {
      phase += 2 * std::numbers::pi * (1725 + 0.3 * 15.625) / 8000;
      window_->receiver().ProcessSample(std::int16_t(std::lround(8000 * std::sin(phase))));
    }
  };
  feed(8000);
  const std::string first_peak = Text(ui().finePeakStatus);
  clock_.now.second = 1;
  feed(256);
  EXPECT_EQ(Text(ui().finePeakStatus), "Refined peak 1729.69 Hz")
      << "not updated from " << first_peak;
  const std::string noise = Text(ui().noiseFloorStatus);
  EXPECT_TRUE(noise.starts_with("Noise floor -") && noise.ends_with(" dB")) << noise;

  window_->autosave_folder = folder_.path() + "/pictures";
  QDir().mkpath(window_->autosave_folder);
  ui().autoSaveAction->trigger();
  EXPECT_EQ(Text(ui().autoSaveStatus), "Auto-save on, 0 pictures saved");
  window_->SamplesLost(512);
  EXPECT_EQ(Text(ui().samplesLostStatus), "512 input samples lost");
  ui().autoSaveAction->trigger();
  EXPECT_EQ(Text(ui().autoSaveStatus), "Auto-save off");
}

// Digital silence from the card, longer than the limit: the status bar says
// so until sound comes back.
TEST_F(ScalesAndStatusTest, TheStatusBarTellsASilentInputUntilSoundReturns) {
  Start();
  window_->setSilenceLimit(std::chrono::seconds(2));
  ASSERT_NE(backend_.device, nullptr);
  double phase = 0;
  const auto deliver = [&](double seconds, bool tone) {
    std::vector<std::int16_t> block(1024);
    for (int done = 0; done < seconds * 8000; done += 1024) {
      for (std::int16_t& sample : block) {
        phase += 2 * std::numbers::pi * 1000 / 8000;
        sample = tone ? std::int16_t(std::lround(3000 * std::sin(phase))) : 0;
      }
      backend_.device->filler.Write(block.data(), block.size());
      window_->capture().DeliverBuffers(window_->receiver());
    }
  };
  deliver(1, true);
  EXPECT_TRUE(ui().silenceStatus->isHidden());
  deliver(1, false);
  EXPECT_TRUE(ui().silenceStatus->isHidden()) << "told before the limit";
  deliver(2, false);
  EXPECT_FALSE(ui().silenceStatus->isHidden());
  EXPECT_TRUE(Text(ui().silenceStatus).starts_with("Input silent for 2 s at "))
      << Text(ui().silenceStatus);
  deliver(1, true);
  EXPECT_TRUE(ui().silenceStatus->isHidden());
}

}  // namespace
