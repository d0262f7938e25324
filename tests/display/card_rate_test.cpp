/*
 * Feeds CardRate pairs of a running sample count and the system clock in milliseconds, then checks
 * the rate it works out from them and the text shown for it. Checked plays a card of known rate
 * whose clock readings come late, so the measured rate can be held against the true one. Other
 * tests build the pairs by hand where the spread must be known exactly. Points go in through Add,
 * Measured gives nothing until enough time is covered, and Clear returns to that state.
 */
#include "display/card_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::int64_t kSeven = 1797490800000;  // 2026-12-17T07:00:00Z

// A card at hz, checked every ten seconds of its samples for minutes, the
// system clock read late by up to jitter_ms (a fixed pattern).
CardRate Checked(Extended hz, int minutes, int jitter_ms) {
  CardRate rate;
  for (int n = 0; n <= minutes * 6; ++n) {
    const std::int64_t samples = std::int64_t(n) * 80'000;
    const Extended taken = Extended(samples) * 1000 / hz;
    // The delay repeats and is never negative: with jitter_ms 5 it runs 0, 1, 2, 3, 4, 5 and
    // starts again. A steady average delay shifts the whole line without changing its slope, so hz
    // is still the rate to expect.
    rate.Add(samples, kSeven + std::int64_t(std::floor(taken)) + (n * 37) % (jitter_ms + 1));
  }
  return rate;
}

struct MeasureCase {
  const char* name;
  Extended hz;
  int minutes;
  int jitter_ms;
  const char* text;         // empty: no measure yet
  // Zero in the case with empty text, where the test returns before comparing it.
  Extended most_uncertain;  // Hz
};

void PrintTo(const MeasureCase& c, std::ostream* out) {
  *out << c.name;
}

class CardRateTest : public testing::TestWithParam<MeasureCase> {};

TEST_P(CardRateTest, MeasuresTheRateWithItsUncertaintyOnceTenMinutesAreCovered) {
  const MeasureCase& c = GetParam();
  const std::optional<CardRateMeasure> measure = Checked(c.hz, c.minutes, c.jitter_ms).Measured();
  if (*c.text == '\0') {
    EXPECT_FALSE(measure.has_value());
    return;
  }
  ASSERT_TRUE(measure.has_value());
  EXPECT_EQ(CardRateText(*measure), c.text);
  // Three standard errors, plus 0.0005 Hz so that a very small uncertainty does not make the check
  // too strict.
  EXPECT_NEAR(double(measure->hz), double(c.hz), double(3 * measure->uncertainty_hz + 0.0005L));
  EXPECT_LE(measure->uncertainty_hz, c.most_uncertain);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardRateTest,
    testing::Values(MeasureCase{"NotYetInNineMinutes", 8000.4L, 9, 5, "", 0},
                    MeasureCase{"ElevenMinutes", 8000.4L, 11, 5,
                                "card rate 8000.40 Hz by the system clock over 11 min", 0.01L},
                    MeasureCase{"ThreeHours", 8000.4L, 180, 5,
                                "card rate 8000.40 Hz by the system clock over 3 h", 0.0005L},
                    MeasureCase{"SlowCardOverAnHourAndAHalf", 7999.83L, 100, 20,
                                "card rate 7999.83 Hz by the system clock over 2 h", 0.002L},
                    // The ring keeps the last six hours only.
                    MeasureCase{"TheLastSixHours", 8000.4L, 600, 5,
                                "card rate 8000.40 Hz by the system clock over 6 h", 0.0005L}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardRateTest, ACardRateMeasureIsForgottenWhenCleared) {
  CardRate rate = Checked(8000.4L, 30, 5);
  ASSERT_TRUE(rate.Measured().has_value());
  rate.Clear();
  EXPECT_FALSE(rate.Measured().has_value());
  // Three points cover only 20 s. Had any of the earlier 30 minutes survived Clear, there would be
  // a measure here.
  for (int n = 0; n < 3; ++n) rate.Add(n * 80'000, kSeven + n * 10'000);
  EXPECT_FALSE(rate.Measured().has_value());
}

// Checkpoints read 4 ms early and late in turn are 32 samples off the line
// at 8000 Hz: over an hour of them the slope's standard error is
// 32 / sqrt(sum of (t - mean t)^2), about 0.0016 Hz.
TEST(CardRateTest, TheUncertaintyIsTheSlopesStandardError) {
  CardRate rate;
  constexpr int kPoints = 361;
  for (int n = 0; n < kPoints; ++n)
    rate.Add(std::int64_t(n) * 80'000, kSeven + n * 10'000 + (n % 2 == 0 ? -4 : 4));
  const std::optional<CardRateMeasure> measure = rate.Measured();
  ASSERT_TRUE(measure.has_value());
  // For N points 10 s apart the sum of (t - mean t)^2 is 100 * N * (N^2 - 1) / 12. With 361 points
  // the root is about 19800, and 32 / 19800 gives 0.0016 Hz, shown rounded up as 0.002.
  const double spread = 10.0 * std::sqrt(double(kPoints) * (kPoints * kPoints - 1.0) / 12);
  EXPECT_NEAR(double(measure->hz), 8000, 0.0005);
  EXPECT_NEAR(double(measure->uncertainty_hz), 32 / spread, 0.1 * 32 / spread);
  EXPECT_EQ(CardRateUncertaintyText(*measure), "\u00b1 0.002 Hz");
}

TEST(CardRateTest, TheUncertaintyIsShownToItsFirstDigitRoundedUp) {
  // An exact 0.01 is not raised, anything below 0.0001 is shown as 0.0001, and 1.5 keeps two
  // decimals.
  const struct {
    Extended hz;
    const char* text;
  } cases[] = {{0.0123L, "\u00b1 0.02 Hz"},  {0.01L, "\u00b1 0.01 Hz"},
               {0.0031L, "\u00b1 0.004 Hz"}, {0.00002L, "\u00b1 0.0001 Hz"},
               {0, "\u00b1 0.0001 Hz"},      {1.5L, "\u00b1 1.50 Hz"}};
  for (const auto& c : cases)
    EXPECT_EQ(CardRateUncertaintyText({8000, c.hz, 3'600'000}), c.text) << double(c.hz);
  EXPECT_EQ(CardRateUncertaintyText({8000, 0.0123L, 3'600'000}, ","), "\u00b1 0,02 Hz");
}

}  // namespace
