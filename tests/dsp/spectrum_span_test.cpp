#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dsp/receiver.h"

namespace {

// Every mode's default interval asks for the whole history.
constexpr int kLength = 256;

void Start(Receiver& receiver, int mode) {
  receiver.SetSampleRate(8000);
  // An eighth of the rate: the oscillator is back at phase 0 every 8 samples.
  receiver.SetCentreFreq(1000);
  receiver.SetScanWidth(std::uint8_t(mode));
}

std::vector<std::int16_t> Noise(std::size_t count, unsigned seed) {
  std::minstd_rand random(seed);
  std::uniform_int_distribution<int> value(-8000, 8000);
  std::vector<std::int16_t> samples(count);
  for (std::int16_t& s : samples) s = std::int16_t(value(random));
  return samples;
}

struct WarmUpCase {
  int mode;
  int ticks;  // enough to see the warm-up end
};

void PrintTo(const WarmUpCase& c, std::ostream* out) {
  *out << "mode " << c.mode;
}

class WarmUpTest : public testing::TestWithParam<WarmUpCase> {};

// A spectrum that reads nothing before the first sample is the same whatever
// came before it. One receiver starts on the signal; the other hears other
// input first, a whole number of every counter's cycles long, so that the
// two chains differ only in what that input left in the rings and history.
// Exactly the spectra called warm-up see the difference: those of every
// tick, and those either side of the last sample of the warm-up.
TEST_P(WarmUpTest, MarksExactlyTheSpectraThatReachBeforeTheFirstSample) {
  const WarmUpCase& c = GetParam();
  constexpr std::size_t kBefore = 256 * 40 * 64;
  Receiver fresh;
  Receiver primed;
  Start(fresh, c.mode);
  Start(primed, c.mode);
  primed.ProcessSamples(Noise(kBefore, 7));

  const std::vector<std::int16_t> signal = Noise(std::size_t(c.ticks) * 256, 11);
  const auto differ = [&] {
    fresh.ComputeSpectrum(kLength);
    primed.ComputeSpectrum(kLength);
    for (int i = 0; i < 205; ++i) {
      if (fresh.DisplayLevel(i) != primed.DisplayLevel(i)) return true;
    }
    return false;
  };
  bool was_warm_up = true;
  for (std::size_t k = 0; k < signal.size(); ++k) {
    fresh.ProcessSamples(std::span(&signal[k], 1));
    primed.ProcessSamples(std::span(&signal[k], 1));
    const bool warm_up = fresh.SpectrumWarmingUp(kLength);
    ASSERT_TRUE(was_warm_up || !warm_up) << "warm-up again at sample " << k;
    was_warm_up = warm_up;
    // Every sample within an entry's spacing of the end, every tick elsewhere.
    const std::int64_t margin = fresh.SpectrumReach(kLength) - fresh.SamplesFed();
    if ((k + 1) % 256 == 0 || std::abs(margin) < 3000) {
      ASSERT_EQ(differ(), warm_up) << "sample " << k;
    }
  }
  ASSERT_FALSE(was_warm_up);

  // A new scan width starts the count again: its rings hold the other's input.
  fresh.SetScanWidth(std::uint8_t(c.mode));
  EXPECT_EQ(fresh.SamplesFed(), 0);
  EXPECT_TRUE(fresh.SpectrumWarmingUp(kLength));
}

INSTANTIATE_TEST_SUITE_P(Modes, WarmUpTest,
                         testing::Values(WarmUpCase{0, 12}, WarmUpCase{3, 40},
                                         WarmUpCase{6, 120}, WarmUpCase{11, 3000}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

}  // namespace
