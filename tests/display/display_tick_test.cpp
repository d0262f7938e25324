#include "display/display_tick.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/display/display_fakes.h"
#include "dsp/down_converter.h"
#include "dsp/setters.h"

namespace {

TEST(TickTransformLength, CoversTwoIntervalsWithinSixteenTo256) {
  const struct {
    std::uint32_t interval;
    Extended output_rate;
    int expected;
  } cases[] = {
      {1, 4000, 256}, {1, 2000, 128},      {4, 125, 32},   {8, 100, 51},
      {1, 125, 16},   {1, 3.125L, 16},     {2, 4000, 256}, {32768, 4000, 256},
      {40, 100, 256}, {1280, 3.125L, 256}, {5, 12.5L, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TickTransformLength(c.interval, c.output_rate), c.expected)
        << c.interval << " x " << static_cast<double>(c.output_rate);
  }
}

class DisplayTickTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    Rx.SampleRate = 8000;
    Rx.WideMode = true;
    SetScanWidth(0);
    SetInterval(1);
    dopplergram_.StartupClear();
  }
  SpectrumView spectrum_{window_};
  DopplergramView dopplergram_{window_, clock_, locale_};
  DisplayTick tick_{spectrum_, dopplergram_, window_, clock_, locale_};
};

TEST_F(DisplayTickTest, StampsTheCaptionWithDateAndTime) {
  clock_.now = At(7, 5, 9);
  tick_.Timer1Timer();
  EXPECT_EQ(window_.Text(DisplayControl::Caption), "Vennoscope   17/12/2026 07:05:09");
  EXPECT_EQ(window_.spectrum_changes, 1);
}

TEST_F(DisplayTickTest, ColumnEveryIntervalCountingFromSetInterval) {
  SetInterval(4);
  for (int tick = 1; tick <= 12; ++tick) {
    tick_.Timer1Timer();
    EXPECT_EQ(Rx.ColumnX, tick / 4) << "after tick " << tick;
  }
  SetInterval(1);
  tick_.Timer1Timer();
  EXPECT_EQ(Rx.ColumnX, 4);
}

TEST_F(DisplayTickTest, PauseLeavesOutTheColumnButTheCountRuns) {
  SetInterval(4);
  SetPause(true);
  for (int tick = 1; tick <= 6; ++tick) tick_.Timer1Timer();
  EXPECT_EQ(Rx.ColumnX, 0);
  EXPECT_EQ(Rx.TickCount, 2);
  SetPause(false);
  tick_.Timer1Timer();
  tick_.Timer1Timer();
  EXPECT_EQ(Rx.ColumnX, 1);
  EXPECT_EQ(window_.spectrum_changes, 8) << "the spectrum is drawn on every tick";
}

TEST_F(DisplayTickTest, GaugeShowsThePeakThenItDecays) {
  const struct {
    std::int32_t peak;
    Rgb colour;
    std::int32_t decayed;
  } cases[] = {
      {26214, 0xFFFFFF, 24576}, {26215, 0xFF0000, 24577}, {32767, 0xFF0000, 30719},
      {32768, 0xFF0000, 30720}, {24, 0xFFFFFF, 22},       {9, 0xFFFFFF, 8},
      {8, 0xFFFFFF, 8},         {0, 0xFFFFFF, 0},
  };
  for (const auto& c : cases) {
    Rx.PeakLevel = c.peak;
    tick_.Timer1Timer();
    EXPECT_EQ(window_.gauge, c.peak);
    EXPECT_EQ(window_.gauge_colour, c.colour) << c.peak;
    EXPECT_EQ(Rx.PeakLevel, c.decayed) << c.peak;
  }
}

TEST_F(DisplayTickTest, ATickInsideATickDoesNothing) {
  Rx.InTick = true;
  tick_.Timer1Timer();
  EXPECT_EQ(window_.Text(DisplayControl::Caption), "");
  EXPECT_EQ(Rx.TickCount, 0);
  EXPECT_EQ(Rx.ColumnX, 0);
}

class FailingWindow : public RecordingWindow {
 public:
  void DisplayText(DisplayControl control, std::string_view text) override {
    if (control == DisplayControl::Caption) throw std::runtime_error("caption refused");
    RecordingWindow::DisplayText(control, text);
  }
};

TEST_F(DisplayTickTest, ATickThatFailsDoesNotBlockTheNext) {
  FailingWindow failing;
  DisplayTick tick(spectrum_, dopplergram_, failing, clock_, locale_);
  EXPECT_THROW(tick.Timer1Timer(), std::runtime_error);
  EXPECT_FALSE(Rx.InTick);
}

TEST_F(DisplayTickTest, TicksComeFromTheSampleStreamOnly) {
  tick_.Install();
  for (int i = 0; i < 256 * 3 - 1; ++i) ProcessSample(0);
  EXPECT_EQ(Rx.ColumnX, 2);
  ProcessSample(0);
  EXPECT_EQ(Rx.ColumnX, 3);
}

}  // namespace
