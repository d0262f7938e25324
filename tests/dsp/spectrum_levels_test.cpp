#include "dsp/spectrum_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Limits = std::numeric_limits<Extended>;

bool SameBits(Extended a, Extended b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// A power stepped by whole units in the last place of the extended value:
// levels a hair apart, whose quick estimates are the same.
Extended Nudged(Extended power, int steps) {
  for (; steps > 0; --steps) power = std::nextafter(power, Limits::infinity());
  for (; steps < 0; ++steps) power = std::nextafter(power, Extended(0));
  return power;
}

TEST(QuickLevel, IsWithinItsErrorOfTheLevelForEveryPower) {
  SpectrumLevels levels;
  const auto check = [&](Extended power) {
    levels.SetPower(0, power);
    const Extended level = levels.Level(0);
    ASSERT_TRUE(SameBits(level, LevelOfPower(power))) << double(power);
    ASSERT_LE(std::fabs(levels.Quick(0) - static_cast<double>(level)), SpectrumLevels::kQuickError)
        << static_cast<double>(power);
  };
  const Extended edges[] = {Limits::denorm_min(),
                            Limits::min(),
                            1e-4000L,
                            DBL_MIN,
                            Nudged(DBL_MIN, -1),
                            Nudged(DBL_MIN, 1),
                            DBL_MAX,
                            Nudged(DBL_MAX, 1),
                            1e4000L,
                            Limits::max(),
                            1,
                            Nudged(1, -1),
                            Nudged(1, 1),
                            0.99L,
                            1.3L};
  for (Extended power : edges) check(power);
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> exponent(-1100, 1100);
  std::uniform_int_distribution<std::uint64_t> mantissa_bits;
  for (int k = 0; k < 200000; ++k) {
    // A full 64-bit mantissa, as the transform leaves its powers.
    const Extended mantissa = 1 + Extended(mantissa_bits(random) >> 1) * 0x1p-63L;
    check(std::ldexp(mantissa, static_cast<int>(exponent(random))));
  }
  levels.SetPower(0, 0);
  EXPECT_EQ(levels.Level(0), -999);
  EXPECT_EQ(levels.Quick(0), -999);
}

TEST(SpectrumLevels, AreZeroUntilTheFirstSpectrum) {
  const SpectrumLevels levels;
  for (int i = -1; i <= kDisplayBins; ++i) {
    EXPECT_EQ(levels.Level(i), 0) << i;
    EXPECT_EQ(levels.Quick(i), 0) << i;
  }
}

// Spectra whose levels the estimates cannot order: clusters of powers a few
// units in the last place apart, ties, silent bins, levels set directly, and
// levels set directly beside powers of the same levels, whose estimates err
// differently, so that they order some pairs the wrong way round.
std::vector<SpectrumLevels> HardSpectra() {
  std::vector<SpectrumLevels> spectra;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> spread(-6, 8);
  std::uniform_int_distribution<int> step(-4, 4);
  for (int round = 0; round < 400; ++round) {
    SpectrumLevels levels;
    const int kind = round % 6;
    const Extended base = std::pow(10.0L, Extended(spread(random)));
    for (int i = -1; i <= kDisplayBins; ++i) {
      switch (kind) {
        case 0:  // one cluster: every estimate the same
          levels.SetPower(i, Nudged(base, step(random)));
          break;
        case 1:  // a few clusters and silence
          levels.SetPower(i, i % 9 == 0 ? 0 : Nudged(base * (1 + i % 3), step(random)));
          break;
        case 2:  // spread, with a cluster at the top
          levels.SetPower(i, i % 4 == 0 ? Nudged(1e9L, step(random))
                                        : std::pow(10.0L, Extended(spread(random))));
          break;
        case 3:  // levels given directly, some a unit in the last place apart
          levels.SetLevel(i, Nudged(2.5L, step(random)) * (i % 2 == 0 ? 1 : -1));
          break;
        case 4:
          if (i % 2 == 0) {
            levels.SetPower(i, Nudged(base, step(random)));
          } else {
            levels.SetLevel(i, Nudged(LevelOfPower(base), step(random)));
          }
          break;
        default:  // silence
          levels.SetPower(i, 0);
          break;
      }
    }
    spectra.push_back(levels);
  }
  return spectra;
}

TEST(FirstStrongest, IsTheFirstOfTheHighestLevels) {
  const struct {
    int begin, end;
  } ranges[] = {{0, kDisplayBins}, {-1, kDisplayBins + 1}, {0, 1}, {37, 80}, {150, 205}};
  int spectrum_number = 0;
  for (const SpectrumLevels& levels : HardSpectra()) {
    for (const auto& range : ranges) {
      int expected = range.begin;
      for (int i = range.begin + 1; i < range.end; ++i)
        if (levels.Level(i) > levels.Level(expected)) expected = i;
      ASSERT_EQ(FirstStrongest(levels, range.begin, range.end), expected)
          << "spectrum " << spectrum_number << ", from " << range.begin << " to " << range.end;
    }
    ++spectrum_number;
  }
}

TEST(FirstStrongest, PassesOverLevelsThatAreNotANumber) {
  SpectrumLevels levels;
  levels.FillLevels(1);
  levels.SetLevel(0, Limits::quiet_NaN());
  levels.SetLevel(7, 3);
  levels.SetLevel(9, Limits::quiet_NaN());
  levels.SetLevel(12, 3);
  EXPECT_EQ(FirstStrongest(levels, 0, kDisplayBins), 7);
  levels.FillLevels(-Limits::infinity());
  EXPECT_EQ(FirstStrongest(levels, 3, 9), 3);
}

TEST(MedianLevel, IsWhatASelectionOnTheLevelsGives) {
  int spectrum_number = 0;
  for (const SpectrumLevels& levels : HardSpectra()) {
    std::vector<Extended> shown;
    for (int i = 0; i < kDisplayBins; ++i) shown.push_back(levels.Level(i));
    std::nth_element(shown.begin(), shown.begin() + kDisplayBins / 2, shown.end());
    ASSERT_TRUE(SameBits(MedianLevel(levels), shown[kDisplayBins / 2]))
        << "spectrum " << spectrum_number;
    ++spectrum_number;
  }
}

TEST(MedianLevelOutside, IsWhatASelectionOnTheLevelsLeftGives) {
  // Skipped ranges at either edge, inside, all but one level, and none.
  const std::pair<int, int> kSkips[] = {{0, 0},   {0, 50},  {150, 205}, {90, 120},
                                        {1, 205}, {0, 204}, {100, 101}, {0, 104}};
  int spectrum_number = 0;
  for (const SpectrumLevels& levels : HardSpectra()) {
    for (const auto& [begin, end] : kSkips) {
      std::vector<Extended> left;
      for (int i = 0; i < kDisplayBins; ++i) {
        if (i < begin || i >= end) left.push_back(levels.Level(i));
      }
      const int count = int(left.size());
      std::sort(left.begin(), left.end(),
                [](Extended a, Extended b) { return a < b || (a == a && b != b); });
      SCOPED_TRACE("spectrum " + std::to_string(spectrum_number) + " skipping " +
                   std::to_string(begin) + " to " + std::to_string(end));
      ASSERT_TRUE(SameBits(MedianLevelOutside(levels, begin, end), left[(count - 1) / 2]));
    }
    ++spectrum_number;
  }
}

// The views' arithmetic on the extended level, as they have always done it.
int GreyOf(Extended level, Extended gain) {
  Extended v = (level + gain) * 42.7L;
  if (v > 255) v = 255;
  if (!(v >= 0)) v = 0;
  return static_cast<int>(std::rint(v));
}

int TraceRowOf(Extended level, Extended gain) {
  Extended v = (level + gain) * 165 / 6;
  if (!(v >= 0)) v = 0;
  if (v > 164) v = 164;
  return static_cast<int>(std::rint(v));
}

void ExpectPixelsOf(const SpectrumLevels& levels, int i, Extended gain) {
  const Extended level = levels.Level(i);
  EXPECT_EQ(RoundedScaledLevel(levels, i, double(gain), 42.7, 255,
                               [&](Extended p) { return (p + gain) * 42.7L; }),
            GreyOf(level, gain))
      << double(level) << " gain " << double(gain);
  EXPECT_EQ(RoundedScaledLevel(levels, i, double(gain), 27.5, 164,
                               [&](Extended p) { return (p + gain) * 165 / 6; }),
            TraceRowOf(level, gain))
      << double(level) << " gain " << double(gain);
}

TEST(RoundedScaledLevel, GivesThePixelOfTheExtendedLevelAtEveryEdge) {
  SpectrumLevels levels;
  for (int gain = -6; gain <= 9; gain += 3) {
    // Levels a few units in the last place either side of every grey's and
    // every row's edge, given directly and as powers, and exact halves.
    for (int k = -2; k <= 257; ++k) {
      const Extended edges[] = {(k + 0.5L) / 42.7L - gain, (k + 0.5L) * 6 / 165 - gain};
      for (Extended edge : edges) {
        for (int s = -3; s <= 3; ++s) {
          levels.SetLevel(0, Nudged(edge, s));
          ExpectPixelsOf(levels, 0, gain);
          levels.SetPower(1, Nudged(std::pow(10.0L, edge - 2.386L), s * 20));
          ExpectPixelsOf(levels, 1, gain);
        }
      }
    }
  }
  const Extended odd_levels[] = {
      -999, 0, -6, 15, 1e4L, -1e4L, Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN()};
  for (Extended level : odd_levels) {
    levels.SetLevel(2, level);
    ExpectPixelsOf(levels, 2, 0);
    ExpectPixelsOf(levels, 2, 9);
  }
  levels.SetPower(3, 0);
  ExpectPixelsOf(levels, 3, 9);
}

}  // namespace
