/*
 * Checks the receiver's 256-point spectrum against a direct sum for each bin, against a plainly
 * written transform that must agree bit for bit, and against inputs whose levels can be worked out
 * by hand. The tests write the history ring and its index, call ComputeSpectrum with a length n
 * and read the levels back. Results lie in bit-reversed order, position p holding bin
 * BitRevTable[p], and some positions have no level, so loops over positions ask HoldsDisplayLevel
 * before LevelAt.
 */
#include "dsp/spectrum_analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "dsp/receiver.h"
#include "tests/dsp/receiver_test_access.h"

namespace {

using Complex = std::complex<Extended>;

// gtest builds a new fixture for each test, so rx_ starts afresh; tests that set a few history
// entries count on the rest being zero.
class SpectrumTest : public testing::Test {
 protected:
  DownConverterState& Chain() { return ReceiverTestAccess::Chain(rx_); }
  SpectrumState& Spectrum() { return ReceiverTestAccess::Spectrum(rx_); }
  void ComputeSpectrum(std::int32_t n) { rx_.ComputeSpectrum(n); }
  Extended DisplayLevel(int i) const { return rx_.DisplayLevel(i); }
  // The level kept for an output position that a display index reads.
  Extended LevelAt(int p) const { return rx_.DisplayLevel(DisplayIndexOf(p)); }

  Receiver rx_;
};

TEST(BitReverse, ReversesTheLowBits) {
  // 6 is 00000110 in 8 bits and reverses to 01100000, 96; a width of zero or less gives 0.
  const struct {
    int value, bits, expected;
  } cases[] = {{1, 8, 128}, {6, 8, 96}, {255, 8, 255}, {0, 8, 0},
               {1, 3, 4},   {77, 0, 0}, {77, -1, 0}};
  for (const auto& c : cases) EXPECT_EQ(BitReverse(c.value, c.bits), c.expected);
}

TEST(AnalysisTables, HoldSinesCosinesAndReversals) {
  EXPECT_EQ(SinTable()[0], 0);
  EXPECT_EQ(CosTable()[0], 1);
  EXPECT_NEAR(static_cast<double>(SinTable()[64]), 1.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(CosTable()[128]), -1.0, 1e-18);
  EXPECT_EQ(BitRevTable[1], 128);
  EXPECT_EQ(BitRevTable[26], BitReverse(26, 8));
}

// X[k] = sum over the n newest entries, oldest first, of the Hann weight times
// the conjugated history, computed directly, one bin at a time.
Extended DirectLogPower(const Receiver& rx, int n, int bin) {
  Complex sum = 0;
  // The newest entry lies just before HistIndex. With index 5 and n 16 the walk starts at 245 and
  // wraps past 255 to end at 4; adding 256 keeps the dividend from going negative.
  int k = (rx.HistIndex() + 256 - n) % 256;
  for (int j = 0; j < n; ++j) {
    // The weights add up to 128 whatever n is, so a steady signal reads the same level at each
    // length.
    const Extended w =
        (Extended(128) / n) * (1 - std::cos(2 * std::numbers::pi_v<Extended> * j / n));
    const Complex x(rx.HistI()[k], -rx.HistQ()[k]);
    sum += w * x * std::polar(Extended(1), -2 * std::numbers::pi_v<Extended> * j * bin / 256);
    k = (k + 1) % 256;
  }
  const Extended power = std::norm(sum);
  return power > 0 ? std::log10(power) + 2.386L : -999;
}

class AgainstDirectTransform : public SpectrumTest, public testing::WithParamInterface<int> {};

TEST_P(AgainstDirectTransform, EveryPositionHoldsItsBitReversedBin) {
  const int n = GetParam();
  std::mt19937 random(n);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int i = 0; i < 256; ++i) {
    Chain().HistI[i] = value(random);
    Chain().HistQ[i] = value(random);
  }
  Chain().HistIndex = 5;  // the newest n entries wrap round the end of the ring
  // Kept to show that the transform works on its own storage and leaves the ring and index alone.
  const auto hist_i = rx_.HistI();
  const auto hist_q = rx_.HistQ();
  ComputeSpectrum(n);
  for (int p = 0; p < 256; ++p) {
    if (!HoldsDisplayLevel(p)) continue;
    ASSERT_NEAR(static_cast<double>(LevelAt(p)),
                static_cast<double>(DirectLogPower(rx_, n, BitRevTable[p])), 1e-12)
        << "position " << p << ", n " << n;
  }
  EXPECT_EQ(rx_.HistI(), hist_i);
  EXPECT_EQ(rx_.HistQ(), hist_q);
  EXPECT_EQ(rx_.HistIndex(), 5);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AgainstDirectTransform, testing::Values(16, 51, 128, 256));

// The analyser written out plainly: the window into two arrays, the transform
// stage by stage in place, then the powers and their logs. The fused stages
// of the receiver must give the same bits.
std::array<Extended, 256> PlainLogPowers(const Receiver& rx, int n) {
  std::array<Extended, 256> re{};
  std::array<Extended, 256> im{};
  int k = (rx.HistIndex() + 256 - n) % 256;
  for (int j = 0; j < n; ++j) {
    const Extended c = 1 - std::cos(6.283185307179586477L * j / n);
    // The grouping matters for equal bits: multiplying the window by the scale first, as
    // DirectLogPower does, can round differently. The minus sign in the next line conjugates the
    // sample.
    re[j] = c * ((Extended(256) / n) * rx.HistI()[k] * 0.5L);
    im[j] = c * ((Extended(-256) / n) * rx.HistQ()[k] * 0.5L);
    k = (k + 1) % 256;
  }
  for (int s = 128; s >= 1; s /= 2) {
    for (int b = 0; b < 256; b += 2 * s) {
      // The twiddle's turn, in 256ths, is the block number doubled and bit-reversed. At s 64 the
      // second block has b 128, b / s 2 and t 64, a quarter turn. As b / s is even, t stays below
      // 128.
      const int t = BitRevTable[b / s];
      for (int j = b; j < b + s; ++j) {
        const int u = j + s;
        Extended tr = re[u];
        Extended ti = im[u];
        if (t != 0) {
          tr = re[u] * CosTable()[t] + im[u] * SinTable()[t];
          ti = im[u] * CosTable()[t] - re[u] * SinTable()[t];
        }
        // The differences go in first, while re[j] and im[j] still hold the values both results
        // need.
        re[u] = re[j] - tr;
        im[u] = im[j] - ti;
        re[j] = re[j] + tr;
        im[j] = im[j] + ti;
      }
    }
  }
  std::array<Extended, 256> logs{};
  for (int p = 0; p < 256; ++p) {
    const Extended power = re[p] * re[p] + im[p] * im[p];
    // A quotient of natural logs can differ from log10 in the last bit, which the exact comparison
    // would catch.
    logs[p] = power > 0 ? std::log(power) / std::log(10.0L) + 2.386L : -999;
  }
  return logs;
}

class BitExactLengths : public SpectrumTest, public testing::WithParamInterface<int> {};

TEST_P(BitExactLengths, MatchesThePlainReadingBitForBit) {
  const int n = GetParam();
  std::mt19937 random(n);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::uniform_real_distribution<double> scale(-30, 0);
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 256; ++i) {
      // Full 64-bit mantissas over a wide range of levels, as the filters
      // leave them.
      Chain().HistI[i] = sample(random) * std::exp2(Extended(scale(random))) / 3;
      Chain().HistQ[i] = sample(random) * std::exp2(Extended(scale(random))) / 7;
    }
    // Indexes 0, 37, 74 and 111 move the window round the ring: at n 51 it covers 205 to 255, then
    // 242 to 36 across the end, then 23 to 73.
    Chain().HistIndex = std::uint16_t(37 * round);
    ComputeSpectrum(n);
    const std::array<Extended, 256> expected = PlainLogPowers(rx_, n);
    for (int p = 0; p < 256; ++p) {
      if (!HoldsDisplayLevel(p)) continue;
      ASSERT_EQ(LevelAt(p), expected[p]) << "position " << p << ", n " << n;
      ASSERT_NEAR(rx_.Levels().Quick(DisplayIndexOf(p)), static_cast<double>(expected[p]),
                  SpectrumLevels::kQuickError)
          << "position " << p << ", n " << n;
    }
  }
}

// Up to 128 entries the upper half of the transform's input is all zero fill; 129 is the first
// length to reach into it.
INSTANTIATE_TEST_SUITE_P(Lengths, BitExactLengths, testing::Values(16, 51, 128, 129, 200, 256));

TEST_F(SpectrumTest, SilenceIsMinus999Everywhere) {
  // Stale levels, so that a position the analyser failed to write would show.
  Spectrum().Levels.FillLevels(7);
  ComputeSpectrum(256);
  for (int i = -1; i <= kDisplayBins; ++i) EXPECT_EQ(DisplayLevel(i), -999) << i;
}

// The powers are kept for display indexes -1 to 205 and nowhere else.
TEST(HoldsDisplayLevel, IsTrueAtTheDisplayPositionsOnly) {
  std::array<int, 256> display_positions{};
  for (int i = -1; i <= kDisplayBins; ++i) ++display_positions[DisplayPosition(i)];
  int held = 0;
  for (int p = 0; p < 256; ++p) {
    // A position read by two indexes counts 2 and fails here, or leaves the total below short.
    EXPECT_EQ(HoldsDisplayLevel(p), display_positions[p] == 1) << p;
    held += HoldsDisplayLevel(p);
  }
  EXPECT_EQ(held, kDisplayBins + 2);
}

TEST_F(SpectrumTest, ConstantHistoryFillsBinZeroAndItsNeighbours) {
  Chain().HistI.fill(1);
  ComputeSpectrum(256);
  // The Hann window turns a constant 1 into 128 at bin 0 and -64 at bins 1 and -1, which lie at
  // positions 128 and 255: powers 16384 and 4096. Elsewhere rounding may leave a trace, hence a
  // bound instead of -999.
  EXPECT_NEAR(static_cast<double>(LevelAt(0)), std::log10(16384.0) + 2.386, 1e-12);
  EXPECT_NEAR(static_cast<double>(LevelAt(128)), std::log10(4096.0) + 2.386, 1e-12);
  EXPECT_NEAR(static_cast<double>(LevelAt(255)), std::log10(4096.0) + 2.386, 1e-12);
  for (int p = 1; p < 255; ++p) {
    if (p != 128 && HoldsDisplayLevel(p)) {
      EXPECT_LT(LevelAt(p), -20) << "position " << p;
    }
  }
}

TEST_F(SpectrumTest, ToneTenBinsUpPeaksAtDisplayIndex112) {
  for (int m = 0; m < 256; ++m) {
    // Conjugation turns this falling phase into a rising one, so the tone lands in bin 10, ten
    // places above the centre index 102. Its power is 128 squared, and log10(16384) + 2.386 is
    // 6.6004.
    Chain().HistI[m] = std::cos(2 * std::numbers::pi_v<Extended> * 10 * m / 256);
    Chain().HistQ[m] = -std::sin(2 * std::numbers::pi_v<Extended> * 10 * m / 256);
  }
  ComputeSpectrum(256);
  int best = 0;
  for (int i = 1; i < kDisplayBins; ++i) {
    if (DisplayLevel(i) > DisplayLevel(best)) best = i;
  }
  EXPECT_EQ(best, 112);
  EXPECT_NEAR(static_cast<double>(DisplayLevel(best)), 6.6004, 1e-4);
}

TEST_F(SpectrumTest, ShortTransformZeroFillsAndIgnoresTheOldestEntry) {
  Chain().HistIndex = 5;
  Chain().HistI[245] = 1000;  // the oldest of the 16 newest: its window weight is 0
  Chain().HistI[244] = 1000;  // older still: outside the transform
  ComputeSpectrum(16);
  for (int i = -1; i <= kDisplayBins; ++i) EXPECT_EQ(DisplayLevel(i), -999) << i;

  Chain().HistI[4] = 1;  // the newest: small weight, but not zero
  ComputeSpectrum(16);
  const Extended weight =
      (Extended(128) / 16) * (1 - std::cos(2 * std::numbers::pi_v<Extended> * 15 / 16));
  // A single nonzero term has the same power in all bins, so position 0 stands for any. The weight
  // is about 0.609, giving a level near 1.955.
  EXPECT_NEAR(static_cast<double>(LevelAt(0)), static_cast<double>(2 * std::log10(weight) + 2.386L),
              1e-12);
}

TEST(DisplayPosition, ReadsTheBinOffsetFromTheCentre) {
  const struct {
    int index, position;
  } cases[] = {{0, 89}, {1, 217}, {101, 255}, {102, 0}, {103, 128}, {204, 102}};
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayPosition(c.index), c.position) << c.index;
    EXPECT_EQ(DisplayIndexOf(c.position), c.index) << c.position;
  }
  for (int i = -1; i <= kDisplayBins; ++i) {
    // The offset from the centre runs from -103 to 103, so bins below it match modulo 256.
    EXPECT_EQ((BitRevTable[DisplayPosition(i)] - (i - kCentreIndex) + 256) % 256, 0) << i;
    EXPECT_EQ(DisplayIndexOf(DisplayPosition(i)), i);
  }
}

}  // namespace
