#include "dsp/hann_peak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// The level a tone `offset` bins from bin k shows there, summed directly
// (the estimator works from the window's response in closed form).
double Level(int length, double offset_from_bin) {
  std::complex<double> sum = 0;
  for (int j = 0; j < length; ++j) {
    const double w = 1 - std::cos(2 * std::numbers::pi * j / length);
    sum += w * std::polar(1.0, 2 * std::numbers::pi * offset_from_bin * j / 256);
  }
  return std::log10(std::norm(sum));
}

class HannPeakOffsetTest : public testing::TestWithParam<int> {};

// A clean tone anywhere between two bins is found to a millionth of a bin,
// whatever the window's length.
TEST_P(HannPeakOffsetTest, FindsACleanToneAnywhereBetweenBins) {
  const int length = GetParam();
  for (int step = -50; step <= 50; ++step) {
    const double tone = step / 100.0;  // from the strongest bin
    const double left = Level(length, tone + 1);
    const double peak = Level(length, tone);
    const double right = Level(length, tone - 1);
    EXPECT_NEAR(double(HannPeakOffset(left, peak, right, length)), tone, 1e-6)
        << "length " << length << ", tone at " << tone;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowLengths, HannPeakOffsetTest, testing::Values(256, 200, 128, 40, 16));

TEST(HannPeakOffset, NoPeakNoOffset) {
  struct Case {
    double left, peak, right;
  } cases[] = {
      {1, 1, 1},           // flat
      {-999, -999, -999},  // silence
      {3, 2, 1},           // falling: the peak is elsewhere
      {NAN, 2, 1},         // a broken level
      {1, INFINITY, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HannPeakOffset(c.left, c.peak, c.right, 256), 0) << c.left << " " << c.peak;
    EXPECT_EQ(HannPeakOffset(c.left, c.peak, c.right, 40), 0) << c.left << " " << c.peak;
  }
}

TEST(HannPeakOffset, NeighboursAsStrongAsThePeakMeanHalfABin) {
  EXPECT_EQ(HannPeakOffset(1, 2, 2, 256), 0.5L);
  EXPECT_EQ(HannPeakOffset(2, 2, 1, 100), -0.5L);
}

}  // namespace
