/*
 * Drives DisplayTick by hand, one OnTick at a time, and checks what each tick does to the window,
 * the two views and the receiver's tick count and peak level. A tick stamps the caption, has the
 * spectrum drawn, shows the gauge and adds a dopplergram column when the interval is up. The clock
 * moves only when a test sets it, so the interval is counted in ticks and not in time. The last
 * test lets the receiver's samples cause the ticks instead.
 */
#include "display/display_tick.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/display/display_fakes.h"

namespace {

TEST(TickTransformLength, CoversTwoIntervalsWithinSixteenTo256) {
  // A tick is 256 samples at 8000 Hz, or 32 ms, so two intervals hold interval * output_rate *
  // 0.064 samples. Interval 4 at 125 Hz gives 32, and 8 at 100 Hz gives 51.2, cut to 51. Interval
  // 1 at 125 Hz gives 8, raised to 16; 2 at 4000 Hz gives 512, held at 256.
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
    Settings().SampleRate = 8000;
    Settings().WideMode = true;
    rx_.SetScanWidth(0);
    // Also starts the tick count afresh, so each test begins at a whole interval.
    rx_.SetInterval(1);
    dopplergram_.SetLastColumnTime(TimeOfDay(clock_.now));
    dopplergram_.StartupClear();
  }
  // The views come before tick_ because members are built in the order declared and tick_ is given
  // both.
  SpectrumView spectrum_{rx_, window_};
  DopplergramView dopplergram_{rx_, window_, clock_, locale_};
  DisplayTick tick_{rx_, spectrum_, dopplergram_, window_, clock_, locale_};
};

TEST_F(DisplayTickTest, StampsTheCaptionWithDateAndTime) {
  clock_.now = At(7, 5, 9);
  tick_.OnTick();
  EXPECT_EQ(window_.Text(DisplayControl::Caption), "Vennoscope   17/12/2026 07:05:09");
  EXPECT_EQ(window_.spectrum_changes, 1);

  // Without this the caption of the first tick would still be there and hide whether the second
  // wrote one.
  window_.texts.clear();
  window_.shows_texts = false;
  clock_.now = At(7, 5, 10);
  tick_.OnTick();
  EXPECT_TRUE(window_.texts.empty()) << "a window without labels is given no caption";
  EXPECT_EQ(window_.spectrum_changes, 2);
}

// The status line is fed once a second, after the tick's column: what it
// shows is the newest measurement, at a pace that costs nothing.
TEST_F(DisplayTickTest, StatusIsDueOnTheFirstTickOfEachSecondAfterItsColumn) {
  struct StatusWindow : RecordingWindow {
    void StatusDue() override { columns_then.push_back(view->ColumnX()); }
    // Set after construction, as the view itself needs the window first.
    const DopplergramView* view = nullptr;
    std::vector<int> columns_then;
  } window;
  DopplergramView dopplergram(rx_, window, clock_, locale_);
  SpectrumView spectrum(rx_, window);
  DisplayTick tick(rx_, spectrum, dopplergram, window, clock_, locale_);
  window.view = &dopplergram;
  // Ticks 1, 4 and 7 are the first in seconds 0, 1 and 3. Second 2 has no tick and is simply
  // passed over. With a column on every tick, the column number noted equals the tick's number
  // only if the column was drawn before StatusDue.
  for (const int ms : {0, 32, 968, 1000, 1032, 1999, 3000, 3001}) {
    clock_.now = At(7, 0, ms / 1000, ms % 1000);
    tick.OnTick();
  }
  EXPECT_EQ(window.columns_then, (std::vector<int>{1, 4, 7}));
}

TEST_F(DisplayTickTest, ColumnEveryIntervalCountingFromSetInterval) {
  rx_.SetInterval(4);
  for (int tick = 1; tick <= 12; ++tick) {
    tick_.OnTick();
    // Whole-number division: no column for ticks 1 to 3, the first at tick 4.
    EXPECT_EQ(dopplergram_.ColumnX(), tick / 4) << "after tick " << tick;
  }
  rx_.SetInterval(1);
  tick_.OnTick();
  EXPECT_EQ(dopplergram_.ColumnX(), 4);
}

TEST_F(DisplayTickTest, PauseLeavesOutTheColumnButTheCountRuns) {
  rx_.SetInterval(4);
  rx_.SetPause(true);
  for (int tick = 1; tick <= 6; ++tick) tick_.OnTick();
  EXPECT_EQ(dopplergram_.ColumnX(), 0);
  // Six ticks at interval 4: the fourth used up the interval without drawing, and two more have
  // been counted since. That is why only two ticks after the pause bring a column.
  EXPECT_EQ(rx_.TickCount(), 2);
  rx_.SetPause(false);
  tick_.OnTick();
  tick_.OnTick();
  EXPECT_EQ(dopplergram_.ColumnX(), 1);
  EXPECT_EQ(window_.spectrum_changes, 8) << "the spectrum is drawn on every tick";
}

TEST_F(DisplayTickTest, GaugeShowsThePeakThenItDecays) {
  // The gauge gets the peak before it decays. The colour changes between 26214 and 26215, about 80
  // % of 32768. The decayed value is 15/16 of the peak to the nearest whole number, a half going
  // to the even one: 24 gives 22.5 and so 22, while 8 gives 7.5 and stays at 8.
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
    rx_.SetPeakLevel(c.peak);
    tick_.OnTick();
    EXPECT_EQ(window_.gauge, c.peak);
    EXPECT_EQ(window_.gauge_colour, c.colour) << c.peak;
    EXPECT_EQ(rx_.PeakLevel(), c.decayed) << c.peak;
  }
}

// Runs a tick from inside the tick, as a handler it calls might, and notes
// what the inner one did.
class ReentrantWindow : public RecordingWindow {
 public:
  void DisplayText(DisplayControl control, std::string_view text) override {
    RecordingWindow::DisplayText(control, text);
    if (control != DisplayControl::Caption || tick == nullptr) return;
    DisplayTick* inner = tick;
    // Cleared before the inner tick so that a DisplayTick without its guard would fail the test
    // instead of calling itself without end.
    tick = nullptr;
    in_tick = inner->InTick();
    // Drops the outer caption, so that inner_texts counts only what the inner tick wrote.
    texts.clear();
    inner->OnTick();
    inner_texts = texts.size();
    inner_ticks = receiver->TickCount();
    inner_columns = dopplergram->ColumnX();
  }
  DisplayTick* tick = nullptr;
  const Receiver* receiver = nullptr;
  const DopplergramView* dopplergram = nullptr;
  bool in_tick = false;
  std::size_t inner_texts = 0;
  // Starts at -1, so that an inner tick that never ran is not taken for one that did nothing.
  int inner_ticks = -1;
  int inner_columns = -1;
};

TEST_F(DisplayTickTest, ATickInsideATickDoesNothing) {
  ReentrantWindow reentrant;
  // The views still report to window_; only the tick itself writes to reentrant.
  DisplayTick tick(rx_, spectrum_, dopplergram_, reentrant, clock_, locale_);
  reentrant.tick = &tick;
  reentrant.receiver = &rx_;
  reentrant.dopplergram = &dopplergram_;
  tick.OnTick();
  EXPECT_TRUE(reentrant.in_tick);
  EXPECT_EQ(reentrant.inner_texts, 0u);
  EXPECT_EQ(reentrant.inner_ticks, 0);
  // The caption comes before the column, so at this point the outer tick has not drawn its own
  // yet.
  EXPECT_EQ(reentrant.inner_columns, 0);
  EXPECT_FALSE(tick.InTick());
  EXPECT_EQ(dopplergram_.ColumnX(), 1) << "the outer tick drew its column";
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
  DisplayTick tick(rx_, spectrum_, dopplergram_, failing, clock_, locale_);
  EXPECT_THROW(tick.OnTick(), std::runtime_error);
  // The mark that a tick is running must be taken back on an exception too, or every later tick
  // would be refused as a nested one.
  EXPECT_FALSE(tick.InTick());
}

TEST_F(DisplayTickTest, TicksComeFromTheSampleStreamOnly) {
  tick_.Install();
  // One sample short of three ticks, 767, gives two columns; the next sample completes the third.
  for (int i = 0; i < 256 * 3 - 1; ++i) rx_.ProcessSample(0);
  EXPECT_EQ(dopplergram_.ColumnX(), 2);
  rx_.ProcessSample(0);
  EXPECT_EQ(dopplergram_.ColumnX(), 3);
}

}  // namespace
