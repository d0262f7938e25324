#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

constexpr double kUnknownHz = 1000.1234;
// A card 30 ppm fast takes 1 + 30e-6 nominal seconds' samples in a true
// second: every frequency arrives divided by this.
constexpr double kCardFast = 1 + 30e-6;
constexpr double kSeconds = 150;

// A tone as that card records it, with a little noise, ending at `until` seconds.
double Tone(double true_hz, std::size_t sample, double until = 1e9) {
  const double t = double(sample) / 8000;
  if (t >= until) return 0;
  return 6000 * std::sin(2 * std::numbers::pi * true_hz / kCardFast * t);
}

struct ReferenceCase {
  const char* name;
  bool stereo;
  double reference_hz;
  double reference_until;  // seconds; the reference is silent after it
  std::vector<std::string> options;
  bool offset = false;  // --reference-offset: true - measured, in Hz
};

class ReferenceRenderTest : public RenderFixture,
                            public testing::WithParamInterface<ReferenceCase> {};

// The spectrum of a column spans the 256 history entries before it: 20.48 s
// in the 10 Hz width. Columns whose span holds only the reference (and the
// unknown) as they are in the whole of it are the ones to measure.
constexpr double kSpanSeconds = 256 / 12.5;

TEST_P(ReferenceRenderTest, CorrectedPeakIsTheTrueFrequencyAndLostReferenceLeavesItEmpty) {
  const ReferenceCase& c = GetParam();
  const std::size_t frames = std::size_t(kSeconds * 8000);
  std::mt19937 noise_source(17);
  std::normal_distribution<double> noise(0, 20);
  std::vector<short> samples;
  samples.reserve(frames * (c.stereo ? 2 : 1));
  const auto sample = [](double v) { return static_cast<short>(std::lround(v)); };
  for (std::size_t i = 0; i < frames; ++i) {
    const double unknown = Tone(kUnknownHz, i) + noise(noise_source);
    const double reference = Tone(c.reference_hz, i, c.reference_until);
    if (c.stereo) {
      samples.push_back(sample(unknown));
      samples.push_back(sample(reference + noise(noise_source)));
    } else {
      samples.push_back(sample(unknown + reference));
    }
  }
  const std::string input = folder_.File("reference.wav");
  WriteRecording<short>(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, c.stereo ? 2 : 1, samples);

  std::vector<std::string> options = {"--mode", "9",       "--centre",
                                      "1000",   "--start", "2026-12-17T00:00:00"};
  options.insert(options.end(), c.options.begin(), c.options.end());
  const ProgramRun run = Render(input, "ref", options);
  ASSERT_EQ(run.status, 0) << run.errors;

  const PeakCsv csv(Output("ref-peaks.csv"));
  const std::vector<std::string> tail(csv.Header().end() - 3, csv.Header().end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"ref_peak_hz", "rate_correction", "corrected_peak_hz"}));
  ASSERT_GE(csv.Rows(), 12u);
  int measured = 0;
  int lost = 0;
  for (std::size_t row = 0; row < csv.Rows(); ++row) {
    // Columns every 320 ticks of 32 ms.
    const double end = double(row + 1) * 10.24;
    const double start = end - kSpanSeconds;
    // Only what a row says once the history holds the tones alone: before
    // that the filters and the history are still filling.
    if (start < 1) continue;
    SCOPED_TRACE("row " + std::to_string(row));
    const double fine = csv.Number(row, "fine_peak_hz");
    EXPECT_NEAR(fine, kUnknownHz / kCardFast, 0.0005);
    if (end <= c.reference_until) {
      ++measured;
      EXPECT_NEAR(csv.Number(row, "corrected_peak_hz"), kUnknownHz, 0.0005);
      if (c.offset) {
        EXPECT_NEAR(csv.Number(row, "rate_correction"), c.reference_hz * (1 - 1 / kCardFast),
                    0.0002);
      } else {
        EXPECT_NEAR(csv.Number(row, "rate_correction"), kCardFast, 1e-7);
      }
      EXPECT_NEAR(csv.Number(row, "ref_peak_hz"), c.reference_hz / kCardFast, 0.0005);
    } else if (start >= c.reference_until) {
      ++lost;
      EXPECT_EQ(csv.Cell(row, "rate_correction"), "");
      EXPECT_EQ(csv.Cell(row, "corrected_peak_hz"), "");
    } else if (!csv.Cell(row, "corrected_peak_hz").empty()) {
      // Inside the switch-off: empty, or still right.
      EXPECT_NEAR(csv.Number(row, "corrected_peak_hz"), kUnknownHz, 0.0005);
    }
  }
  EXPECT_GE(measured, 3);
  if (c.reference_until < kSeconds) {
    EXPECT_GE(lost, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceRenderTest,
    testing::Values(
        ReferenceCase{
            "StereoReferenceOnTheSecondChannel", true, 1000.0, 1e9, {"--reference", "1000@2"}},
        ReferenceCase{
            "StereoOnSeveralThreads", true, 1000.0, 1e9, {"--reference", "1000@2", "--jobs", "3"}},
        ReferenceCase{"MonoReferenceInsideTheBand",
                      false,
                      1003.0,
                      1e9,
                      {"--reference", "1003", "--reference-width", "11"}},
        ReferenceCase{"OffsetCorrection",
                      true,
                      1000.0,
                      1e9,
                      {"--reference", "1000@2", "--reference-offset"},
                      true},
        ReferenceCase{"ReferenceSwitchedOffHalfWay",
                      true,
                      1000.0,
                      75,
                      {"--reference", "1000@2", "--jobs", "1"}}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

// A headless run replaying a stereo recording in real time: the log's rows
// and the status line carry the reference's reading.
class HeadlessReferenceTest : public RenderFixture {};

TEST_F(HeadlessReferenceTest, LogRowsAndStatusLineCarryTheReading) {
  std::vector<short> frames;
  for (std::size_t i = 0; i < 8000 * 20; ++i) {
    frames.push_back(static_cast<short>(std::lround(Tone(kUnknownHz, i))));
    frames.push_back(static_cast<short>(std::lround(Tone(1000, i))));
  }
  const std::string input = folder_.File("stereo.wav");
  WriteRecording<short>(input, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, frames);
  const std::string log = Output("station.csv");
  // The 40 Hz width: a column every 2.56 s from spectra of 5.12 s.
  const ProgramRun run =
      RunProgram({VENNO_PROGRAM, "--headless", "--input", input, "--log", log, "--mode", "7",
                  "--centre", "1000", "--reference", "1000@2", "--duration", "14"},
                 {"LC_ALL=C", "TZ=UTC", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find(", reference 999.9700 Hz, x1.0000300"), std::string::npos)
      << run.errors;
  const PeakCsv csv(log);
  ASSERT_GE(csv.Rows(), 4u);
  EXPECT_EQ(csv.Header().back(), "corrected_peak_hz");
  for (std::size_t row = 3; row < csv.Rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_NEAR(csv.Number(row, "corrected_peak_hz"), kUnknownHz, 0.0005);
  }
}

}  // namespace
