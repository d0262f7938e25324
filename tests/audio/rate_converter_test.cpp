/*
 * Checks the conversion of card rates to 8000 Hz, with a pure tone for frequency, level and sample
 * count, and with differently cut input for identical output. Convert feeds a converter piece by
 * piece and collects what its callback receives.
 */
#include "audio/rate_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/audio/tone.h"

namespace {

// piece must not be 0, or the loop would never advance. Nothing is flushed at the end, so samples
// the filter still holds are missing from the result.
std::vector<std::int16_t> Convert(RateConverter& converter, const std::vector<std::int16_t>& in,
                                  std::size_t piece) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < in.size(); i += piece)
    converter.Process(
        in.data() + i, std::min(piece, in.size() - i),
        [&](const std::int16_t* s, std::size_t n) { out.insert(out.end(), s, s + n); });
  return out;
}

class RateConverterTest : public testing::TestWithParam<double> {};

TEST_P(RateConverterTest, ToneKeepsItsFrequencyAndLevelAndTheCountFollowsTheRates) {
  const double rate = GetParam();
  std::string error;
  auto converter = RateConverter::Create(rate, 8000, error);
  ASSERT_NE(converter, nullptr) << error;
  const auto in = Tone(1000, rate, 12000, static_cast<std::size_t>(rate * 2));
  const std::vector<std::int16_t> out = Convert(*converter, in, 441);

  // Two seconds in, two seconds out, give or take the filter's delay.
  EXPECT_NEAR(double(out.size()), 16000, 800);
  // Starts 2000 samples in, a quarter of a second, to leave out the filter's settling. The limits
  // allow 0.5 % of error in level and a residual of 0.1 % of the amplitude.
  const ToneFit fit = FitTone(out, 2000, out.size(), 1000, 8000);
  EXPECT_NEAR(fit.amplitude, 12000, 60);
  EXPECT_LT(fit.residual_rms, 12);
}

INSTANTIATE_TEST_SUITE_P(CardRates, RateConverterTest,
                         testing::Values(11025, 16000, 22050, 32000, 44100, 48000, 96000));

TEST(RateConverter, OutputDoesNotDependOnHowTheInputIsCut) {
  const auto in = Tone(1234.5, 48000, 9000, 48000);
  std::vector<std::vector<std::int16_t>> outs;
  for (std::size_t piece : {std::size_t{1}, std::size_t{37}, std::size_t{5000}, in.size()}) {
    std::string error;
    // A new converter for each piece size, so no filter state carries over from the run before.
    auto converter = RateConverter::Create(48000, 8000, error);
    ASSERT_NE(converter, nullptr) << error;
    outs.push_back(Convert(*converter, in, piece));
  }
  for (std::size_t i = 1; i < outs.size(); ++i) {
    // libsoxr may hold back a few samples more or less at the end.
    const std::size_t n = std::min(outs[0].size(), outs[i].size());
    // One second of input gives about 8000 samples; without this minimum, an empty output would
    // pass the comparison.
    EXPECT_GT(n, 7500u);
    EXPECT_TRUE(std::equal(outs[0].begin(), outs[0].begin() + n, outs[i].begin())) << i;
  }
}

}  // namespace
