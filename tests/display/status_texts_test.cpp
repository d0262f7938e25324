/*
 * Fixes the wording of the status line's texts and the number of decimals a refined peak is given.
 * The decimals follow from the output rate, and the peak and reference texts both take that rate,
 * so the same frequency is written longer at a narrow scan. The gain plays no part here, and noise
 * levels arrive already in dB.
 */
#include "display/status_texts.h"

#include <gtest/gtest.h>

namespace {

// A bin is the rate / 256, and the last decimal place is no coarser than a thousandth of it: 2000
// gives 0.0078 Hz, so 0.001 and three decimals. The narrowest width would need five and is held at
// four.
TEST(FinePeakDecimals, AThousandthOfABinAtMostATenthOfAMillihertz) {
  const struct {
    Extended output_rate;  // the scan width is 0.8 of it
    int decimals;
  } cases[] = {
      {4000, 2},   // 3200 Hz: bins of 15.6 Hz, a thousandth 0.016 Hz
      {2000, 3},   // 1600 Hz: 0.0078 Hz
      {500, 3},    // 400 Hz: 0.0020 Hz
      {125, 4},    // 100 Hz: 0.00049 Hz
      {100, 4},    // 80 Hz, the first narrow width
      {3.125, 4},  // 2.5 Hz: 0.012 mHz, shown to 0.1 mHz
  };
  for (const auto& c : cases)
    EXPECT_EQ(FinePeakDecimals(c.output_rate), c.decimals) << double(c.output_rate);
}

TEST(StatusTexts, SayWhatIsMeasuredAndWhatRuns) {
  EXPECT_EQ(FinePeakText(1000.30214L, 12.5, "."), "Refined peak 1000.3021 Hz");
  EXPECT_EQ(FinePeakText(1612.346L, 4000, ","), "Refined peak 1612,35 Hz");
  EXPECT_EQ(NoiseFloorText(-12.34L, "."), "Noise floor -12.3 dB");
  EXPECT_EQ(NoiseFloorText(-9990, "."), "Noise floor: silence");
  // The count is left out while auto-save is off.
  EXPECT_EQ(AutoSaveText(false, 4), "Auto-save off");
  EXPECT_EQ(AutoSaveText(true, 1), "Auto-save on, 1 picture saved");
  EXPECT_EQ(AutoSaveText(true, 0), "Auto-save on, 0 pictures saved");
  EXPECT_EQ(PeakLogText(true), "Peak log on");
  EXPECT_EQ(SamplesLostText(0), "No input lost");
  EXPECT_EQ(SamplesLostText(1), "1 input sample lost");
  EXPECT_EQ(SamplesLostText(512), "512 input samples lost");
}

TEST(StatusTexts, ReferenceSaysItsReadingOrThatItIsLost) {
  ReferenceReading held;
  held.peak_hz = 999.97000L;
  held.held = true;
  held.correction = 1.0000300049L;
  // Keeps the held peak and correction, so the text must go by the flag alone.
  ReferenceReading lost = held;
  lost.held = false;
  ReferenceReading behind = held;
  behind.correction = -0.03L;
  using enum ReferenceCorrection;
  // The ratio keeps eight decimals at either rate; only the frequency is shortened. An offset
  // carries its sign even when positive.
  EXPECT_EQ(ReferenceText(held, Ratio, 12.5, "."), "Reference 999.9700 Hz, x1.00003000");
  EXPECT_EQ(ReferenceText(held, Ratio, 4000, ","), "Reference 999,97 Hz, x1,00003000");
  EXPECT_EQ(ReferenceText(behind, Offset, 12.5, "."), "Reference 999.9700 Hz, -0.0300 Hz");
  held.correction = 0.03L;
  EXPECT_EQ(ReferenceText(held, Offset, 12.5, "."), "Reference 999.9700 Hz, +0.0300 Hz");
  EXPECT_EQ(ReferenceText(lost, Ratio, 12.5, "."), "Reference lost: no correction");
  EXPECT_EQ(ReferenceText(std::nullopt, Ratio, 12.5, "."), "Reference: no column yet");
}

}  // namespace
