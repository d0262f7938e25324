/*
 * Checks what the receiver's setters store and which text they publish for the matching control.
 * The settings are tied together: choosing a scan width also sets the decimation, filter, output
 * rate and interval, and may raise the centre frequency. Tests put odd values straight into the
 * receiver's state first, so that both a reset and a deliberate non-reset can be seen. A recording
 * sink keeps the last text and the number of writes for each control.
 */
#include "dsp/setters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "dsp/control_texts.h"
#include "dsp/filter_tables.h"
#include "dsp/receiver.h"
#include "tests/dsp/receiver_test_access.h"
#include "tests/dsp/recording_setter_sink.h"

namespace {

// The sink is declared before the receiver, so it is destroyed after it and the receiver's pointer
// to it stays valid throughout.
class SettersTest : public testing::Test {
 protected:
  void SetUp() override { rx_.SetSetterTextSink(&sink_); }
  // A control that was never written gives an empty text, so a missing publication shows as a
  // failed comparison.
  std::string Text(SetterControl c) { return sink_.texts[c]; }
  ReceiverSettings& Settings() { return ReceiverTestAccess::Settings(rx_); }
  DownConverterState& Chain() { return ReceiverTestAccess::Chain(rx_); }

  RecordingSetterSink sink_;
  Receiver rx_;
};

TEST_F(SettersTest, StartUpGivesTheDefaultsAndTheirTexts) {
  rx_.SetStartControls();
  EXPECT_EQ(rx_.CentreFreq(), 1600);
  EXPECT_EQ(rx_.OutputRate(), 4000);
  EXPECT_EQ(rx_.Interval(), 1u);
  EXPECT_FALSE(rx_.Paused());
  EXPECT_EQ(Text(SetterControl::CentreFrequency), "1600.00");
  EXPECT_EQ(Text(SetterControl::Gain), "Display Gain 0 dB");
  EXPECT_EQ(Text(SetterControl::ScanWidth), "Scan Width 3200 Hz");
  EXPECT_EQ(Text(SetterControl::Interval), "Sample Interval 0.032 secs");
  EXPECT_EQ(Text(SetterControl::Pause), "Pause");
  // Mode 0's floor is exactly 1600: SetScanWidth must not rewrite the box.
  EXPECT_EQ(sink_.writes[SetterControl::CentreFrequency], 1);
}

// What one scan width must set, with the texts it must publish. The last text is that of the
// centre frequency once it has been raised from 0 to the floor.
struct ModeCase {
  int mode;
  bool wide;
  int decimation;
  int taps;
  Extended output_rate;
  const char* width_text;
  std::uint32_t interval;
  const char* interval_text;
  const char* floor_text;
};

// The columns depend on one another. The output rate is 8000 / decimation in the wide modes and
// 200 / decimation in the narrow ones, the taps are 16 * decimation - 1, the scan width is 0.8 of
// the output rate, and the interval is 4000 / output rate ticks. Mode 9 has decimation 16: 200 /
// 16 = 12.5 Hz, 255 taps, a width of 10 Hz and 320 ticks of 0.032 seconds, or 10.24 seconds.
const ModeCase kModes[] = {
    {0, true, 2, 31, 4000, "Scan Width 3200 Hz", 1, "Sample Interval 0.032 secs", "1600.00"},
    {1, true, 4, 63, 2000, "Scan Width 1600 Hz", 2, "Sample Interval 0.064 secs", "800.00"},
    {2, true, 8, 127, 1000, "Scan Width 800 Hz", 4, "Sample Interval 0.128 secs", "400.00"},
    {3, true, 16, 255, 500, "Scan Width 400 Hz", 8, "Sample Interval 0.256 secs", "200.00"},
    {4, true, 32, 511, 250, "Scan Width 200 Hz", 16, "Sample Interval 0.512 secs", "100.00"},
    {5, true, 64, 1023, 125, "Scan Width 100 Hz", 32, "Sample Interval 1.024 secs", "50.00"},
    {6, false, 2, 31, 100, "Scan Width 80 Hz", 40, "Sample Interval 1.280 secs", "40.00"},
    {7, false, 4, 63, 50, "Scan Width 40 Hz", 80, "Sample Interval 2.560 secs", "20.00"},
    {8, false, 8, 127, 25, "Scan Width 20 Hz", 160, "Sample Interval 5.120 secs", "10.00"},
    {9, false, 16, 255, 12.5L, "Scan Width 10 Hz", 320, "Sample Interval 10.240 secs", "5.00"},
    {10, false, 32, 511, 6.25L, "Scan Width 5 Hz", 640, "Sample Interval 20.480 secs", "2.50"},
    {11, false, 64, 1023, 3.125L, "Scan Width 2.5 Hz", 1280, "Sample Interval 40.960 secs", "1.25"},
};

class ScanWidthTable : public SettersTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ScanWidthTable, ModeSetsDecimatorRateIntervalAndFloor) {
  const ModeCase& m = GetParam();
  rx_.SetStartControls();
  // A centre of 0 lies below the floor of all twelve modes, so each case has to raise it.
  rx_.SetCentreFreq(0);
  // Values other than zero, here and in the next two lines, so that the resets checked below are
  // real ones. A filter position left over from a longer filter could lie outside a shorter one.
  Chain().FilterIndex = 7;
  Chain().DecimationCount = 1;
  ReceiverTestAccess::TickCount(rx_) = 3;
  rx_.SetScanWidth(std::uint8_t(m.mode));

  EXPECT_EQ(rx_.ScanMode(), m.mode);
  EXPECT_EQ(rx_.WideMode(), m.wide);
  EXPECT_EQ(rx_.DecimationFactor(), m.decimation);
  EXPECT_EQ(rx_.FilterLength(), m.taps);
  // Narrow modes reuse the filters of the wide ones: mode 9 takes table 3, as mode 3 does.
  EXPECT_EQ(rx_.FilterTaps(), FilterTables[m.mode % 6]);
  EXPECT_EQ(rx_.OutputRate(), m.output_rate);
  EXPECT_EQ(rx_.Interval(), m.interval);
  EXPECT_EQ(rx_.TickCount(), 0);
  EXPECT_EQ(Chain().FilterIndex, 0);
  EXPECT_EQ(Chain().DecimationCount, 0);
  EXPECT_EQ(Text(SetterControl::ScanWidth), m.width_text);
  EXPECT_EQ(Text(SetterControl::Interval), m.interval_text);
  // The floor is half the scan width, so the lowest frequency in view is 0 Hz and not a negative
  // one.
  EXPECT_EQ(rx_.CentreFreq(), 0.4L * m.output_rate);
  EXPECT_EQ(Text(SetterControl::CentreFrequency), m.floor_text);
}

INSTANTIATE_TEST_SUITE_P(AllModes, ScanWidthTable, testing::ValuesIn(kModes));

TEST_F(SettersTest, ScanWidthRaisesTheCentreToTheFloorButNeverLowersIt) {
  rx_.SetStartControls();
  rx_.SetCentreFreq(1000);
  rx_.SetScanWidth(0);
  EXPECT_EQ(rx_.CentreFreq(), 1600);
  EXPECT_EQ(Text(SetterControl::CentreFrequency), "1600.00");

  // Written as the product, not as 40, so that it rounds exactly as the receiver's own floor does;
  // the comparisons below are exact.
  const Extended floor = 0.4L * 100;
  rx_.SetCentreFreq(floor);
  // The write count tells a centre left alone from one rewritten with the same text.
  const int writes = sink_.writes[SetterControl::CentreFrequency];
  rx_.SetScanWidth(6);
  EXPECT_EQ(rx_.CentreFreq(), floor) << "a centre exactly on the floor stays";
  EXPECT_EQ(sink_.writes[SetterControl::CentreFrequency], writes);

  // One representable step below the floor is the smallest shortfall there is, so this pins the
  // comparison down to the last bit.
  rx_.SetCentreFreq(std::nextafter(floor, Extended(0)));
  rx_.SetScanWidth(6);
  EXPECT_EQ(rx_.CentreFreq(), floor) << "a hair below the floor is raised";

  rx_.SetCentreFreq(3000);
  rx_.SetScanWidth(11);
  EXPECT_EQ(rx_.CentreFreq(), 3000);
}

TEST_F(SettersTest, NarrowToWideReplacesTheUsersInterval) {
  rx_.SetStartControls();
  rx_.SetScanWidth(6);
  rx_.SetInterval(640);
  rx_.SetScanWidth(5);
  EXPECT_EQ(rx_.Interval(), 32u);
  EXPECT_EQ(Text(SetterControl::Interval), "Sample Interval 1.024 secs");
}

// A change of width restarts the filter and decimation counters but must leave the signal already
// received in place. The fields get different values, so that a cleared field and a swapped one
// both show.
TEST_F(SettersTest, ScanWidthKeepsRingsHistoryAndOscillator) {
  rx_.SetStartControls();
  Chain().RingI[5] = 1.5L;
  Chain().PreQ[9] = 2.5L;
  Chain().PreIndex = 11;
  Chain().PreCount = 13;
  Chain().HistIndex = 17;
  Chain().HistI[3] = 4.5L;
  Chain().OscPhase = 0.25L;
  Chain().SampleCount = 19;
  rx_.SetScanWidth(9);
  EXPECT_EQ(Chain().RingI[5], 1.5L);
  EXPECT_EQ(Chain().PreQ[9], 2.5L);
  EXPECT_EQ(Chain().PreIndex, 11);
  EXPECT_EQ(Chain().PreCount, 13);
  EXPECT_EQ(rx_.HistIndex(), 17);
  EXPECT_EQ(rx_.HistI()[3], 4.5L);
  EXPECT_EQ(Chain().OscPhase, 0.25L);
  EXPECT_EQ(Chain().SampleCount, 19);
}

TEST_F(SettersTest, SampleRateDoesNotMoveTheFrequencyScale) {
  rx_.SetStartControls();
  // Written directly, past the setter. Half of 7999.5 would be 3999.75, but the output rate has to
  // stay on the nominal scale.
  Settings().SampleRate = 7999.5L;
  rx_.SetScanWidth(0);
  EXPECT_EQ(rx_.OutputRate(), 4000);
}

struct IntervalCase {
  std::uint32_t ticks;
  const char* text;
};

// The unit changes just above 60 seconds: 1875 ticks are exactly 60.000 and stay in seconds, while
// 1876 are 60.032 seconds and read 1.00 mins. 40960 ticks are 1310.72 seconds, or 21.845 minutes,
// shown as 21.85.
const IntervalCase kIntervals[] = {
    {1, "Sample Interval 0.032 secs"},     {5, "Sample Interval 0.160 secs"},
    {40, "Sample Interval 1.280 secs"},    {1280, "Sample Interval 40.960 secs"},
    {1875, "Sample Interval 60.000 secs"}, {1876, "Sample Interval 1.00 mins"},
    {2048, "Sample Interval 1.09 mins"},   {40960, "Sample Interval 21.85 mins"},
};

TEST_F(SettersTest, IntervalTextInSecondsBelowAMinuteThenMinutes) {
  for (const IntervalCase& c : kIntervals) {
    // A count part way through shows that setting an interval starts it afresh.
    ReceiverTestAccess::TickCount(rx_) = 9;
    rx_.SetInterval(c.ticks);
    EXPECT_EQ(rx_.Interval(), c.ticks);
    EXPECT_EQ(rx_.TickCount(), 0);
    EXPECT_EQ(Text(SetterControl::Interval), c.text) << c.ticks << " ticks";
  }
}

// One unit of gain is 10 dB in the text, so -6 reads as -60 dB.
TEST_F(SettersTest, GainAndPauseTexts) {
  const std::pair<Extended, const char*> gains[] = {
      {9, "Display Gain 90 dB"}, {0, "Display Gain 0 dB"}, {-6, "Display Gain -60 dB"}};
  for (const auto& [gain, text] : gains) {
    rx_.SetGain(gain);
    EXPECT_EQ(rx_.Gain(), gain);
    EXPECT_EQ(Text(SetterControl::Gain), text);
  }
  rx_.SetPause(true);
  EXPECT_TRUE(rx_.Paused());
  EXPECT_EQ(Text(SetterControl::Pause), "PAUSED");
  rx_.SetPause(false);
  EXPECT_FALSE(rx_.Paused());
  EXPECT_EQ(Text(SetterControl::Pause), "Pause");
}

TEST_F(SettersTest, TextsUseTheLocalesSeparator) {
  rx_.SetDecimalSeparator(",");
  rx_.SetCentreFreq(1631.25L);
  EXPECT_EQ(Text(SetterControl::CentreFrequency), "1631,25");
  rx_.SetInterval(1);
  EXPECT_EQ(Text(SetterControl::Interval), "Sample Interval 0,032 secs");
  // Mode 11 is the one width with a fraction, so only its text can show the separator.
  rx_.SetScanWidth(11);
  EXPECT_EQ(Text(SetterControl::ScanWidth), "Scan Width 2,5 Hz");
}

// The sink is optional, so a setter must store its value whether or not there is anywhere to
// publish the text. The centre of 1234.5 lies above mode 3's floor of 200 and is therefore kept.
TEST_F(SettersTest, WithoutASinkTheSettersStillStore) {
  rx_.SetSetterTextSink(nullptr);
  rx_.SetCentreFreq(1234.5L);
  rx_.SetScanWidth(3);
  EXPECT_EQ(rx_.CentreFreq(), 1234.5L);
  EXPECT_EQ(rx_.OutputRate(), 500);
}

}  // namespace
