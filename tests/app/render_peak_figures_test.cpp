// The level figures of the render's CSV, worked out from the generated
// signal: where the refined peak lies, the level of the strongest bin and the
// median level of the displayed bins.
//
// The chain's scale, by hand: a tone of amplitude A counts is mixed down to
// A/2, divided by 16384 into the rings, passes the filters with a gain of 1
// near the centre (within 0.006 dB), and the spectrum multiplies it by
// 256/n x 0.5 and by the sum of the n Hann weights 1 - cos, which is n. The
// bin under a tone thus holds A/256, shown as 20 log10(A/256) + 23.86 dB.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

double ToneLevel(double amplitude) {
  return 20 * std::log10(amplitude / 256) + 23.86;
}

struct FinePeakCase {
  const char* name;
  const char* mode;
  double centre;
  double bin_width;   // output rate / 256
  int bin;            // of the strongest displayed bin, from the centre
  double fraction;    // where the tone lies from that bin, in bins
  double seconds;     // of the recording
  std::size_t first;  // the first row whose history holds the tone alone
};

void PrintTo(const FinePeakCase& c, std::ostream* out) {
  *out << c.name;
}

// A 256-point Hann window's transform is 0.51 dB lower 0.3 bin off its
// centre (|W(0.3)|/|W(0)| worked out from the window's sum).
constexpr double kScallopAtThreeTenths = 0.507;

// The Hann-window estimator places a clean tone between two bins within a
// thousandth of a bin (the parabola through the log powers used before
// overshot by up to 0.016 bin); the CSV's last decimal rounds by up to
// 0.00005 Hz more.
constexpr double kFinePeakTolerance = 0.001;
constexpr double kCsvRounding = 0.00005;

class FinePeakTest : public RenderFixture, public testing::WithParamInterface<FinePeakCase> {};

TEST_P(FinePeakTest, LiesOnTheTonesSideOfItsBinAndNearTheTone) {
  const FinePeakCase& c = GetParam();
  const double bin_frequency = c.centre + c.bin * c.bin_width;
  const double tone = bin_frequency + c.fraction * c.bin_width;
  const Sine sine{tone, 12000};
  const std::string input = Recording("tone.wav", Sines({&sine, 1}, c.seconds));
  const ProgramRun run = Render(
      input, "tone",
      {"--mode", c.mode, "--centre", std::to_string(c.centre), "--start", "2026-12-17T07:00:00"});
  ASSERT_EQ(run.status, 0) << run.errors;

  const PeakCsv csv(Output("tone-peaks.csv"));
  ASSERT_GT(csv.Rows(), c.first);
  const double expected_db = ToneLevel(12000) - (c.fraction == 0 ? 0 : kScallopAtThreeTenths);
  for (std::size_t row = c.first; row < csv.Rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const double peak = csv.Number(row, "peak_hz");
    const double fine = csv.Number(row, "fine_peak_hz");
    EXPECT_NEAR(peak, bin_frequency, 0.005);
    EXPECT_NEAR(csv.Number(row, "peak_db"), expected_db, 0.05);
    EXPECT_NEAR(fine, tone, kFinePeakTolerance * c.bin_width + kCsvRounding);
    if (c.fraction == 0) {
      EXPECT_NEAR(fine, peak, 0.002 * c.bin_width);
    } else {
      EXPECT_GT((fine - peak) / c.fraction, 0) << "fine " << fine << " peak " << peak;
    }
  }
}

// Mode 0: bins of 4000/256 = 15.625 Hz, a column every tick, the history
// 64 ms. Mode 9: bins of 12.5/256 Hz, a column every 10.24 s, the history
// 20.48 s, so the third column is the first of the tone alone.
INSTANTIATE_TEST_SUITE_P(
    Tones, FinePeakTest,
    testing::Values(FinePeakCase{"Mode0Above", "0", 1600, 15.625, 8, 0.3, 1, 3},
                    FinePeakCase{"Mode0Below", "0", 1600, 15.625, 8, -0.3, 1, 3},
                    FinePeakCase{"Mode0OnTheBin", "0", 1600, 15.625, 8, 0, 1, 3},
                    FinePeakCase{"Mode9Above", "9", 1000.25, 12.5 / 256, -20, 0.3, 41, 2},
                    FinePeakCase{"Mode9Below", "9", 1000.25, 12.5 / 256, -20, -0.3, 41, 2}),
    [](const testing::TestParamInfo<FinePeakCase>& info) { return std::string(info.param.name); });

// A comb whose displayed levels are known by construction. In mode 1 (bins of
// 2000/256 Hz, n = 256 at the mode's interval of 2 ticks) a tone on a bin
// shows in that bin at its level, in the two beside it 6.02 dB lower (the
// Hann window's transform is 1, -1/2, -1/2 there) and nowhere else. Tones on
// display indices 1, 4, ..., 202 fill 204 of the 205 bins without sharing
// one: 28 strong ones (1000 counts: 35.70 dB, flanks 29.68 dB) in the middle
// and 40 weak ones (100 counts: 15.70 dB, flanks 9.68 dB) outside them.
// Sorted, the 205 levels are: the empty bin 204, 80 weak flanks, 40 weak
// tones (places 81 to 120), 56 strong flanks and 28 strong tones. The median
// (place 102) is a weak tone, 15.70 dB; the quartiles (places 51 and 153)
// would be 9.68 and 29.68 dB. The filters lose up to 0.45 dB at the band's
// edges.
class NoiseFloorTest : public RenderFixture {};

TEST_F(NoiseFloorTest, IsTheMedianLevelOfTheDisplayedBins) {
  constexpr double kCentre = 1500;
  constexpr double kBin = 2000.0 / 256;
  std::vector<Sine> comb;
  for (int tone = 0; tone < 68; ++tone) {
    const int index = 1 + 3 * tone;
    const bool strong = tone >= 20 && tone < 48;
    // Any phases do; these spread the peaks. At most 28 x 1000 + 40 x 100
    // counts together, so nothing clips.
    comb.push_back({kCentre + (index - 102) * kBin, strong ? 1000.0 : 100.0, tone * 2.399});
  }
  const std::string input = Recording("comb.wav", Sines(comb, 2));
  const ProgramRun run = Render(input, "comb", {"--mode", "1", "--centre", "1500"});
  ASSERT_EQ(run.status, 0) << run.errors;

  const PeakCsv csv(Output("comb-peaks.csv"));
  ASSERT_EQ(csv.Rows(), 31u) << "a column every second tick of 62";
  for (std::size_t row = 2; row < csv.Rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_NEAR(csv.Number(row, "noise_floor_db"), ToneLevel(100), 0.5);
    EXPECT_NEAR(csv.Number(row, "peak_db"), ToneLevel(1000), 0.05);
  }

  // The last spectrum's picture shows each tone's level at the top of its
  // column's trace: row 164 - level x 165/60 on the 60 dB grid (rows 66 and
  // 121), a row lower for the weak tones at the edges. Rows 3 to 16 hold
  // the picture's Width and Height texts.
  const QImage spectrum(QString::fromStdString(Output("comb-spectrum.bmp")));
  ASSERT_EQ(spectrum.size(), QSize(205, 166));
  for (int tone = 0; tone < 68; ++tone) {
    const int x = 1 + 3 * tone;
    const bool strong = tone >= 20 && tone < 48;
    int top = 17;
    while (top < 166 && qGray(spectrum.pixel(x, top)) != 0) ++top;
    const double expected = 164 - ToneLevel(strong ? 1000 : 100) * 165 / 60;
    EXPECT_NEAR(top, expected, strong ? 0.5 : 1.5) << "tone at column " << x;
  }
}

}  // namespace
