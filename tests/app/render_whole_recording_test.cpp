// A render's dopplergram and its plot hold the whole recording: every
// column of the CSV is a column of the pictures, where its time puts it, and
// the plot's time axis spans the recording, a short ping included.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "display/dopplergram_plot.h"
#include "display/dopplergram_series.h"
#include "dsp/spectrum_levels.h"
#include "picture/qt_picture_font.h"
#include "tests/app/peak_csv.h"
#include "tests/app/render_fixture.h"

namespace {

namespace fs = std::filesystem;

// A tone from start to end seconds.
struct Burst {
  double start;
  double end;
  double hz;
  double amplitude;
};

// seconds of noise at 8000 Hz with the bursts in it, written a second at a
// time so that hours of it take no memory.
void WriteNight(const std::string& path, int seconds, const std::vector<Burst>& bursts) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::minstd_rand noise(7);
  std::vector<short> block(8000);
  for (std::int64_t second = 0; second < seconds; ++second) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::int64_t n = second * 8000 + std::int64_t(i);
      const double t = double(n) / 8000;
      // Two uniform draws: a triangular noise of about 250 rms.
      double value = (double(noise() % 1201) + double(noise() % 1201)) - 1200;
      for (const Burst& b : bursts)
        if (t >= b.start && t < b.end) value += b.amplitude * std::sin(2 * std::numbers::pi * b.hz * t);
      block[i] = short(std::lround(value));
    }
    sf_write_short(file, block.data(), sf_count_t(block.size()));
  }
  sf_close(file);
}

// Seconds from 2026-12-18T00:00:00 of a utc_time cell.
double SecondsOf(const std::string& cell) {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  std::sscanf(cell.c_str(), "2026-12-18T%d:%d:%d.%d", &hour, &minute, &second, &millisecond);
  return hour * 3600 + minute * 60 + second + millisecond / 1000.0;
}

// The darkest grey of rows around row in the image's column x.
int DarkestNear(const QImage& image, int x, int top, int row) {
  int darkest = 255;
  for (int y = row - 2; y <= row + 2; ++y) darkest = std::min(darkest, qGray(image.pixel(x, top + y)));
  return darkest;
}

constexpr int kDark = 110;
constexpr int kLight = 170;
// The row of a frequency this far above the centre, at this output rate.
int RowOf(double above_centre_hz, double output_rate) {
  return kDisplayBins - 1 - kCentreIndex - int(std::lround(above_centre_hz / output_rate * 256));
}

// What a column must show of a burst, from the end of what its spectrum
// analysed (its time) and how far back that reaches.
enum class Expect { Dark, Light, Either };
Expect ExpectedAt(double time, double reach, const Burst& burst) {
  if (time >= burst.start + reach + 0.5 && time <= burst.end) return Expect::Dark;
  if (time < burst.start - 0.5 || time > burst.end + reach + 5) return Expect::Light;
  return Expect::Either;
}

struct WholeCase {
  const char* name;
  int mode;
  double output_rate;
  double reach;  // seconds a spectrum reaches back, filters included, rounded up
};

class WholeRecordingTest : public RenderFixture, public testing::WithParamInterface<WholeCase> {};

TEST_P(WholeRecordingTest, ATonesColumnsAreWhereItsTimesPutThemInThePictureAndThePlot) {
  const WholeCase& c = GetParam();
  const Burst tone{300, 360, 1150, 3000};
  const std::string input = Output("pass.wav");
  WriteNight(input, 1800, {tone});
  const ProgramRun run = Render(input, "x", {"--mode", std::to_string(c.mode), "--centre", "1150",
                                             "--plots", "--start", "2026-12-18T00:00:00", "--utc"});
  ASSERT_EQ(run.status, 0) << run.errors;

  const PeakCsv csv(Output("x-peaks.csv"));
  const int columns = int(csv.Rows());
  const QImage picture(QString::fromStdString(Output("x-dopplergram.bmp")));
  ASSERT_EQ(picture.width(), std::max(columns, DopplergramSeries::kMinimumWidth));
  const int row = RowOf(0, c.output_rate);
  std::vector<Expect> expected;
  for (int x = 0; x < columns; ++x) {
    expected.push_back(ExpectedAt(SecondsOf(csv.Cell(std::size_t(x), "utc_time")), c.reach, tone));
    const int grey = DarkestNear(picture, x, 0, row);
    if (expected.back() == Expect::Dark) {
      ASSERT_LT(grey, kDark) << x;
    }
    if (expected.back() == Expect::Light) {
      ASSERT_GT(grey, kLight) << x;
    }
  }
  EXPECT_GT(std::count(expected.begin(), expected.end(), Expect::Dark), 3);

  // The plot spreads the same columns over its width: a pixel whose columns
  // all show the tone is dark, one whose columns all miss it light.
  QtPictureFont font;
  const DopplergramPlotLayout layout = GetDopplergramPlotLayout(font.TextHeight());
  const QImage plot(QString::fromStdString(Output("x-dopplergram-plot.png")));
  ASSERT_EQ(plot.width(), layout.width);
  int dark_pixels = 0;
  for (int p = 0; p < 792; ++p) {
    const int first = p * columns / 792;
    const int end = std::max(first + 1, (p + 1) * columns / 792);
    const bool all_dark = std::all_of(expected.begin() + first, expected.begin() + end,
                                      [](Expect e) { return e == Expect::Dark; });
    const bool all_light = std::all_of(expected.begin() + first, expected.begin() + end,
                                       [](Expect e) { return e == Expect::Light; });
    const int grey = DarkestNear(plot, layout.image_left + p, layout.image_top, row);
    if (all_dark) {
      ++dark_pixels;
      ASSERT_LT(grey, kDark) << p;
    }
    if (all_light) {
      ASSERT_GT(grey, kLight) << p;
    }
  }
  // A minute of thirty: some 26 pixels of 792.
  EXPECT_GT(dark_pixels, 15);
}

const WholeCase kWholeCases[] = {
    {"Width800Hz", 2, 1000, 0.3},
    {"Width10Hz", 9, 12.5, 25},
};
INSTANTIATE_TEST_SUITE_P(Modes, WholeRecordingTest, testing::ValuesIn(kWholeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class WholeRecording : public RenderFixture {};

TEST_F(WholeRecording, AFifthOfASecondPingInThreeHoursShowsInThePlot) {
  const Burst ping{5833.3, 5833.5, 1170, 6000};
  const std::string input = Output("night.wav");
  WriteNight(input, 3 * 3600, {ping});
  const ProgramRun run = Render(input, "n", {"--mode", "2", "--centre", "1150", "--plots",
                                             "--start", "2026-12-18T00:00:00", "--utc"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const PeakCsv csv(Output("n-peaks.csv"));
  const int columns = int(csv.Rows());
  int ping_column = 0;
  while (SecondsOf(csv.Cell(std::size_t(ping_column), "utc_time")) < ping.end) ++ping_column;

  QtPictureFont font;
  const DopplergramPlotLayout layout = GetDopplergramPlotLayout(font.TextHeight());
  const QImage plot(QString::fromStdString(Output("n-dopplergram-plot.png")));
  const int pixel = int(std::int64_t(ping_column) * 792 / columns);
  const int row = RowOf(20, 1000);
  EXPECT_LT(DarkestNear(plot, layout.image_left + pixel, layout.image_top, row), kDark);
  for (int x : {pixel - 3, pixel + 3})
    EXPECT_GT(DarkestNear(plot, layout.image_left + x, layout.image_top, row), kLight) << x;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WholeRecording, MoreColumnsThanOnePictureTakesBecomeANumberedSeries) {
  // Nine minutes of 32 ms columns: 16875, the last 875 in a second picture;
  // the tone crosses from the first into the second.
  const Burst tone{500, 520, 1600, 10000};
  const std::string input = Output("long.wav");
  WriteNight(input, 540, {tone});
  const ProgramRun run = Render(input, "s", {"--start", "2026-12-18T00:00:00", "--utc"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(fs::exists(Output("s-dopplergram.bmp")));
  EXPECT_FALSE(fs::exists(Output("s-dopplergram-003.bmp")));
  const QImage pictures[] = {QImage(QString::fromStdString(Output("s-dopplergram-001.bmp"))),
                             QImage(QString::fromStdString(Output("s-dopplergram-002.bmp")))};
  const PeakCsv csv(Output("s-peaks.csv"));
  ASSERT_EQ(csv.Rows(), 16875u);
  ASSERT_EQ(pictures[0].width(), DopplergramSeries::kMaximumWidth);
  ASSERT_EQ(pictures[1].width(), 875);
  const int row = RowOf(0, 4000);
  int dark = 0;
  for (int c = 0; c < 16875; ++c) {
    const QImage& picture = pictures[c / DopplergramSeries::kMaximumWidth];
    const int x = c % DopplergramSeries::kMaximumWidth;
    const Expect expected = ExpectedAt(SecondsOf(csv.Cell(std::size_t(c), "utc_time")), 0.1, tone);
    const int grey = DarkestNear(picture, x, 0, row);
    if (expected == Expect::Dark) {
      ASSERT_LT(grey, kDark) << c;
      ++dark;
    }
    // The noise of a bin 16 Hz wide is darker than in the narrower widths.
    if (expected == Expect::Light) {
      ASSERT_GT(grey, kLight - 40) << c;
    }
  }
  EXPECT_GT(dark, 600);
}

TEST_F(WholeRecording, ASeriesIsWrittenWholeOrNotAtAll) {
  // The second picture's name is taken by a folder: the render fails with
  // one line naming it, and neither the first picture nor any other output
  // appears; what stood under the names stays.
  const std::string input = Output("long.wav");
  WriteNight(input, 540, {});
  fs::create_directory(Output("p-dopplergram-002.bmp"));
  std::ofstream(Output("p-peaks.csv")) << "earlier\n";
  const ProgramRun run = Render(input, "p", {});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("p-dopplergram-002.bmp"), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Output("")))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"long.wav", "p-dopplergram-002.bmp", "p-peaks.csv"}));
  EXPECT_EQ(Bytes(Output("p-peaks.csv")), "earlier\n");
}

}  // namespace
