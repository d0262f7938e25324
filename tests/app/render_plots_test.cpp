// --plots on a render: the two plots come with the other outputs, all or
// nothing, and change none of them; auto-save puts a plot beside each picture.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/renderer.h"
#include "display/doppler_plot.h"
#include "display/dopplergram_plot.h"
#include "tests/app/peak_csv.h"
#include "tests/display/display_fakes.h"

namespace {

namespace fs = std::filesystem;

// A tone drifting from 1700 to 1750 Hz in four seconds, over 3.2 bins of the
// 3200 Hz width.
void WriteDriftingTone(const fs::path& path) {
  std::vector<short> samples(4 * 8000);
  double phase = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double hz = 1700 + 50 * double(i) / double(samples.size());
    phase += 2 * std::numbers::pi * hz / 8000;
    samples[i] = static_cast<short>(std::lround(12000 * std::sin(phase)));
  }
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// "2026-12-17T07:00:00.032" as the column's time.
LocalTime ParseTime(const std::string& text) {
  LocalTime t;
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
              &t.second, &t.millisecond);
  return t;
}

class RenderPlotsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    folder_ = UniqueTestFolder("venno_render_plots");
    input_ = folder_ / "drift.wav";
    WriteDriftingTone(input_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    ViewTest::TearDown();
  }
  int Render(const std::string& prefix, std::vector<std::string> options) {
    std::vector<std::string> args = {"--render", input_.string(),
                                     "--out",    (folder_ / prefix).string(),
                                     "--start",  "2026-12-17T07:00:00"};
    args.insert(args.end(), options.begin(), options.end());
    std::string error;
    const auto command = ParseCommandLine(args, error);
    EXPECT_TRUE(command) << error;
    if (!command) return -1;
    errors_.str("");
    return RunRender(*command, errors_);
  }

  fs::path folder_;
  fs::path input_;
  std::ostringstream errors_;
};

TEST_F(RenderPlotsTest, PlotsComeBesideTheOutputsWhichStayByteForByteTheSame) {
  ASSERT_EQ(Render("plain", {}), 0) << errors_.str();
  ASSERT_EQ(Render("plots", {"--plots"}), 0) << errors_.str();
  for (const char* suffix : {"-dopplergram.bmp", "-spectrum.bmp", "-peaks.csv"}) {
    SCOPED_TRACE(suffix);
    const std::string plain = Bytes(folder_ / ("plain" + std::string(suffix)));
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(Bytes(folder_ / ("plots" + std::string(suffix))) == plain);
  }
  EXPECT_FALSE(fs::exists(folder_ / "plain-dopplergram-plot.png"));

  // The dopplergram plot frames the dopplergram's spectrum rows as they are,
  // its 125 columns stretched over the plot's 792.
  const DopplergramPlotLayout layout = GetDopplergramPlotLayout(font_.TextHeight());
  const QImage dopplergram((folder_ / "plots-dopplergram.bmp").c_str());
  const QImage plot((folder_ / "plots-dopplergram-plot.png").c_str());
  ASSERT_EQ(plot.size(), QSize(layout.width, layout.height));
  for (int y = 0; y < 205; ++y)
    for (int x = 0; x < 792; ++x)
      ASSERT_EQ(qGray(plot.pixel(layout.image_left + x, layout.image_top + y)),
                qGray(dopplergram.pixel(x * 125 / 792, y)))
          << x << "," << y;

  // The Doppler plot has a dot of the track for every column of the CSV past
  // the warm-up, where the middle of its input and its refined peak put it.
  const PeakCsv csv((folder_ / "plots-peaks.csv").string());
  ASSERT_EQ(csv.Rows(), 125u);
  std::vector<DopplerPoint> points;
  for (std::size_t row = 0; row < csv.Rows(); ++row) {
    if (csv.Cell(row, "warm_up") != "0") continue;
    DopplerPoint point = MakeDopplerPoint(ParseTime(csv.Cell(row, "time")),
                                          Extended(csv.Number(row, "fine_peak_hz")), false);
    point.wall_ms -= WallMilliseconds(ParseTime(csv.Cell(row, "utc_time"))) -
                     WallMilliseconds(ParseTime(csv.Cell(row, "mid_utc_time")));
    points.push_back(point);
  }
  ASSERT_GE(points.size(), 100u);
  const DopplerPlotFrame frame = GetDopplerPlotFrame(points, font_.TextHeight());
  const QImage track((folder_ / "plots-doppler-plot.png").c_str());
  ASSERT_EQ(track.size(), QSize(frame.width, frame.height));
  // The tone sweeps the range from bottom to top, past the settling columns.
  EXPECT_LT(frame.low_hz, 1702);
  EXPECT_GT(frame.high_hz, 1748);
  int on_track = 0;
  for (const DopplerPoint& p : points) {
    const QRgb pixel = track.pixel(frame.X(p.wall_ms), frame.Y(p.hz)) & 0xFFFFFF;
    on_track += pixel == kTrackColour || pixel == kStrayColour;
  }
  EXPECT_EQ(on_track, int(points.size()));
  // Up and to the right: the last column's dot stands higher than the tenth's.
  EXPECT_LT(frame.Y(points.back().hz), frame.Y(points[10].hz) - frame.area_height / 2);
}

TEST_F(RenderPlotsTest, AFolderUnderAPlotsNameStopsTheRenderBeforeAnythingIsWritten) {
  fs::create_directory(folder_ / "night-doppler-plot.png");
  EXPECT_EQ(Render("night", {"--plots"}), 2);
  EXPECT_NE(errors_.str().find("night-doppler-plot.png"), std::string::npos) << errors_.str();
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"drift.wav", "night-doppler-plot.png"}));
}

TEST_F(RenderPlotsTest, AutoSaveWritesAPlotBesideEachPicture) {
  fs::create_directory(folder_ / "auto");
  ASSERT_EQ(Render("night", {"--plots", "--autosave", (folder_ / "auto").string(), "--png"}), 0)
      << errors_.str();
  EXPECT_EQ(Names(folder_ / "auto"),
            (std::vector<std::string>{"20261217-070000-plot.png", "20261217-070000.png"}));
  const DopplergramPlotLayout layout = GetDopplergramPlotLayout(font_.TextHeight());
  EXPECT_EQ(QImage((folder_ / "auto" / "20261217-070000-plot.png").c_str()).size(),
            QSize(layout.width, layout.height));
}

// --palette colours the dopplergram plot's levels (its rows and bar) and
// nothing else: every other output, and grey's plot, keep their bytes.
TEST_F(RenderPlotsTest, PaletteColoursTheDopplergramPlotsLevelsOnly) {
  fs::create_directory(folder_ / "auto");
  fs::create_directory(folder_ / "auto-grey");
  ASSERT_EQ(Render("plain", {"--plots", "--autosave", (folder_ / "auto-grey").string(), "--png"}),
            0)
      << errors_.str();
  ASSERT_EQ(Render("grey", {"--plots", "--palette", "grey"}), 0) << errors_.str();
  ASSERT_EQ(Render("viridis", {"--plots", "--palette", "viridis", "--autosave",
                               (folder_ / "auto").string(), "--png"}),
            0)
      << errors_.str();
  for (const char* suffix : {"-dopplergram.bmp", "-spectrum.bmp", "-peaks.csv", "-doppler-plot.png",
                             "-dopplergram-plot.png"}) {
    SCOPED_TRACE(suffix);
    const std::string plain = Bytes(folder_ / ("plain" + std::string(suffix)));
    EXPECT_TRUE(Bytes(folder_ / ("grey" + std::string(suffix))) == plain);
    if (std::string(suffix) != "-dopplergram-plot.png") {
      EXPECT_TRUE(Bytes(folder_ / ("viridis" + std::string(suffix))) == plain);
    }
  }

  const DopplergramPlotLayout l = GetDopplergramPlotLayout(font_.TextHeight());
  const auto check = [&](const QImage& coloured, const QImage& grey) {
    ASSERT_EQ(coloured.size(), grey.size());
    const QRect levels(l.image_left, l.image_top, 792, 205);
    const QRect bar(l.bar_left, l.image_top, l.bar_width, 205);
    for (int y = 0; y < grey.height(); ++y) {
      for (int x = 0; x < grey.width(); ++x) {
        const QPoint p(x, y);
        const Rgb want = levels.contains(p) || bar.contains(p)
                             ? ColourMapColour(ColourMap::Viridis, 255 - qGray(grey.pixel(p)))
                             : Rgb(grey.pixel(p) & 0xFFFFFF);
        ASSERT_EQ(Rgb(coloured.pixel(p) & 0xFFFFFF), want) << x << "," << y;
      }
    }
  };
  check(QImage((folder_ / "viridis-dopplergram-plot.png").c_str()),
        QImage((folder_ / "plain-dopplergram-plot.png").c_str()));
  // The tone's strongest rows at viridis' yellow end, the empty ones at its
  // dark end.
  const QImage coloured((folder_ / "viridis-dopplergram-plot.png").c_str());
  EXPECT_EQ(coloured.pixel(l.bar_left + 5, l.image_top) & 0xFFFFFF, 0xFDE725u);
  EXPECT_EQ(coloured.pixel(l.bar_left + 5, l.image_top + 204) & 0xFFFFFF, 0x440154u);
  // The auto-saved plot, of the same columns, alike.
  check(QImage((folder_ / "auto" / "20261217-070000-plot.png").c_str()),
        QImage((folder_ / "auto-grey" / "20261217-070000-plot.png").c_str()));
}

}  // namespace
