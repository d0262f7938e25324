// The CSV's columns that say what a column measured: mid_utc_time against a
// tone whose frequency changes linearly, snr_db and warm_up.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

// Seconds since midnight of "YYYY-MM-DDTHH:MM:SS.mmm" (the renders here stay
// within a day).
double SecondsOfDay(const std::string& text) {
  return std::stod(text.substr(11, 2)) * 3600 + std::stod(text.substr(14, 2)) * 60 +
         std::stod(text.substr(17));
}

// A tone from f0 Hz rising by slope Hz a second, at 8000 samples a second.
std::vector<short> Chirp(double f0, double slope, double seconds) {
  std::vector<short> samples(static_cast<std::size_t>(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const long double t = static_cast<long double>(i) / 8000;
    const long double cycles = f0 * t + slope * t * t / 2;
    const long double turn = cycles - std::floor(cycles);
    samples[i] = static_cast<short>(std::lround(8000 * std::sin(2 * std::numbers::pi_v<long double> * turn)));
  }
  return samples;
}

// How long after the tone had a frequency a time column says it was read:
// the least-squares line of fine_peak_hz against that column, met with the
// tone's own line.
double Lateness(const PeakCsv& csv, const char* column, double f0, double slope) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t row = 0; row < csv.Rows(); ++row) {
    if (csv.Cell(row, "warm_up") != "0") continue;
    const double x = SecondsOfDay(csv.Cell(row, column));
    const double y = csv.Number(row, "fine_peak_hz");
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double fitted_slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  EXPECT_NEAR(fitted_slope, slope, slope * 0.01) << column;
  const double intercept = (sy - fitted_slope * sx) / n;
  // The fitted line reads f0 this long after the first sample (at 0 s).
  return (f0 - intercept) / fitted_slope;
}

struct ChirpCase {
  const char* mode;
  double f0;
  double slope;
  double seconds;
  double window;  // seconds of input the 256 history entries span
  double column;  // seconds from one column to the next
};

void PrintTo(const ChirpCase& c, std::ostream* out) {
  *out << "mode " << c.mode;
}

class MidTimeTest : public RenderFixture, public testing::WithParamInterface<ChirpCase> {};

// Against the column's time the drift comes out late by half the window;
// against mid_utc_time it is on time, to well within one column.
TEST_P(MidTimeTest, ATimeFittedAgainstTheMiddleIsTheTonesOwn) {
  const ChirpCase& c = GetParam();
  const std::string input = Recording("chirp.wav", Chirp(c.f0, c.slope, c.seconds));
  const ProgramRun run = Render(input, "chirp",
                                {"--mode", c.mode, "--centre", "1000", "--utc", "--start",
                                 "2026-12-17T00:00:00"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const PeakCsv csv(Output("chirp-peaks.csv"));
  ASSERT_GE(csv.Rows(), 10u);

  const double by_tick = Lateness(csv, "utc_time", c.f0, c.slope);
  const double by_middle = Lateness(csv, "mid_utc_time", c.f0, c.slope);
  EXPECT_NEAR(by_tick, c.window / 2, c.window * 0.1);
  EXPECT_LT(std::abs(by_middle), c.column);
  EXPECT_LT(std::abs(by_middle), c.window * 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MidTimeTest,
    testing::Values(
        // 3200 Hz wide: entries 2 samples apart, a column every tick.
        ChirpCase{"0", 900, 200, 1.0, 0.064, 0.032},
        // 80 Hz wide: entries 80 samples apart, a column every 40 ticks.
        ChirpCase{"6", 990, 0.15, 120, 2.56, 1.28},
        // 2.5 Hz wide: entries 2560 samples apart, a column every 1280 ticks;
        // under a bin's drift over the window.
        ChirpCase{"11", 999.97, 1e-4, 600, 81.92, 40.96}),
    [](const auto& info) { return std::string("Mode") + info.param.mode; });

class SilenceTest : public RenderFixture {};

// Silence has no SNR: the cell is empty, the levels the silence value; a
// tone's SNR is its level above the floor, as the two cells read.
TEST_F(SilenceTest, SnrIsEmptyForSilenceAndThePeakAboveTheFloorOtherwise) {
  const std::string silence = Recording("silence.wav", std::vector<short>(8 * 8000));
  ASSERT_EQ(Render(silence, "silence", {"--mode", "5"}).status, 0);
  const PeakCsv quiet(Output("silence-peaks.csv"));
  ASSERT_GE(quiet.Rows(), 5u);
  for (std::size_t row = 0; row < quiet.Rows(); ++row) {
    EXPECT_EQ(quiet.Cell(row, "peak_db"), "-9990.00");
    EXPECT_EQ(quiet.Cell(row, "noise_floor_db"), "-9990.00");
    EXPECT_EQ(quiet.Cell(row, "snr_db"), "");
  }

  const Sine tone[] = {{1610, 3000}, {1400, 3}};
  const std::string input = Recording("tone.wav", Sines(tone, 6));
  ASSERT_EQ(Render(input, "tone", {"--mode", "5"}).status, 0);
  const PeakCsv csv(Output("tone-peaks.csv"));
  ASSERT_GE(csv.Rows(), 3u);
  const std::size_t last = csv.Rows() - 1;
  EXPECT_EQ(csv.Cell(last, "warm_up"), "0");
  EXPECT_NEAR(csv.Number(last, "snr_db"),
              csv.Number(last, "peak_db") - csv.Number(last, "noise_floor_db"), 0.0100001);
  EXPECT_GT(csv.Number(last, "snr_db"), 20);
  EXPECT_EQ(csv.Cell(0, "warm_up"), "1");
}

}  // namespace
