#include "app/renderer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/display/display_fakes.h"

namespace {

namespace fs = std::filesystem;

void WriteWav(const fs::path& path, const std::vector<short>& samples, int rate = 8000) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

std::vector<short> Tone(double frequency, double seconds, int rate = 8000) {
  std::vector<short> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<short>(
        std::lround(12000 * std::sin(2 * std::numbers::pi * frequency * double(i) / rate)));
  }
  return samples;
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RendererTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    folder_ = UniqueTestFolder("venno_render");
  }
  void TearDown() override {
    fs::remove_all(folder_);
    ViewTest::TearDown();
  }
  int Render(std::vector<std::string> args) {
    std::string error;
    const auto command = ParseCommandLine(args, error);
    EXPECT_TRUE(command) << error;
    if (!command) return -1;
    errors_.str("");
    return RunRender(*command, errors_);
  }
  fs::path folder_;
  std::ostringstream errors_;
};

// 1725 Hz is eight bins of 15.625 Hz above the 1600 Hz centre: display index
// 110, dopplergram row 94.
TEST_F(RendererTest, ToneLandsOnItsRowAndInThePeakColumn) {
  const fs::path input = folder_ / "tone.wav";
  WriteWav(input, Tone(1725, 2.0));
  const std::string prefix = (folder_ / "night").string();
  ASSERT_EQ(Render({"--render", input.string(), "--out", prefix, "--start", "2026-12-17T06:59:59"}),
            0)
      << errors_.str();

  const auto rows = Lines(prefix + "-peaks.csv");
  ASSERT_EQ(rows.size(), 1u + 62) << "a column for each of the 62 ticks of 2 s";
  EXPECT_EQ(rows[0].substr(0, 21), "time,peak_hz,peak_db,");
  EXPECT_EQ(rows[1].substr(0, 24), "2026-12-17T06:59:59.032,");
  EXPECT_EQ(rows[62].substr(0, 24), "2026-12-17T07:00:00.984,");
  for (std::size_t r = 3; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].substr(24, 8), "1725.00,") << rows[r];
  }

  QImage dopplergram(QString::fromStdString(prefix + "-dopplergram.bmp"));
  ASSERT_EQ(dopplergram.size(), QSize(794, 237));
  for (int x = 2; x < 62; ++x) {
    int darkest = 0;
    for (int y = 0; y < 205; ++y) {
      if (qGray(dopplergram.pixel(x, y)) < qGray(dopplergram.pixel(x, darkest))) darkest = y;
    }
    EXPECT_EQ(darkest, 94) << "column " << x;
  }
  // The column whose tick crosses 07:00:00 (the 32nd, at 07:00:00.024) has the
  // hour mark, labelled "07" to its left; the columns before it have none.
  EXPECT_EQ(qGray(dopplergram.pixel(31, 219)), 0);
  EXPECT_EQ(qGray(dopplergram.pixel(30, 219)), 255);
  bool label_ink = false;
  for (int x = 14; x < 30; ++x) {
    for (int y = 206; y < 219; ++y) label_ink |= qGray(dopplergram.pixel(x, y)) == 0;
  }
  EXPECT_TRUE(label_ink);

  QImage spectrum(QString::fromStdString(prefix + "-spectrum.bmp"));
  EXPECT_EQ(spectrum.size(), QSize(205, 166));
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The renderer computes spectra only where they show; its outputs must be
// byte for byte those of drawing the spectrum on every tick.
TEST_F(RendererTest, SkippedSpectraChangeNoOutput) {
  const fs::path input = folder_ / "noisy.wav";
  std::vector<short> samples = Tone(1612.5, 2.0);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-3000, 3000);
  for (short& s : samples) s = static_cast<short>(s / 2 + noise(random));
  WriteWav(input, samples);
  // 62 ticks: the last one draws no column at interval 7, and does at 1.
  const struct {
    const char* mode;
    const char* interval;
    std::size_t columns;
  } cases[] = {{"3", "7", 62 / 7}, {"0", "1", 62}};
  for (const auto& c : cases) {
    std::string error;
    const std::string eager = (folder_ / ("eager" + std::string(c.interval))).string();
    const std::string lazy = (folder_ / ("lazy" + std::string(c.interval))).string();
    for (const auto& [prefix, every] : {std::pair{eager, true}, std::pair{lazy, false}}) {
      const auto command =
          ParseCommandLine({"--render", input.string(), "--out", prefix, "--mode", c.mode,
                            "--interval", c.interval, "--start", "2026-12-17T07:00:00"},
                           error);
      ASSERT_TRUE(command) << error;
      ASSERT_EQ(RunRender(*command, errors_, nullptr, every), 0) << errors_.str();
    }
    for (const char* suffix : {"-spectrum.bmp", "-dopplergram.bmp", "-peaks.csv"}) {
      const std::string expected = Bytes(eager + suffix);
      EXPECT_FALSE(expected.empty());
      EXPECT_TRUE(Bytes(lazy + suffix) == expected) << suffix << " at interval " << c.interval;
    }
    EXPECT_EQ(Lines(lazy + "-peaks.csv").size(), 1u + c.columns);
  }
}

TEST_F(RendererTest, BadInputLeavesNoOutput) {
  const fs::path good = folder_ / "good.wav";
  WriteWav(good, Tone(1600, 1.0));
  const fs::path text = folder_ / "notes.txt";
  std::ofstream(text) << "not a recording\n";

  const struct {
    std::string input;
    std::string prefix;
  } cases[] = {
      {(folder_ / "missing.wav").string(), (folder_ / "m").string()},
      {text.string(), (folder_ / "x").string()},
      {good.string(), (folder_ / "no-such-folder" / "p").string()},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Render({"--render", c.input, "--out", c.prefix}), 0) << c.input;
    const std::string message = errors_.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // Neither the outputs nor a temporary of theirs.
    const std::string name = fs::path(c.prefix).filename().string();
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string found = entry.path().filename().string();
      EXPECT_FALSE(found.starts_with(name + "-") || found.starts_with("." + name + "-")) << found;
    }
  }
}

// A render sets the centre before the width, whose floor may then raise it:
// the one line on standard error says what the pictures and the CSV show.
TEST_F(RendererTest, ACentreTheWidthRaisesIsTold) {
  const fs::path input = folder_ / "tone.wav";
  WriteWav(input, Tone(1000, 1.0));
  const struct {
    const char* mode;
    const char* centre;
    const char* told;  // standard error
    const char* centre_hz;
  } cases[] = {
      {"9", "2", "vennoscope: --centre 2 Hz is too low for a 10 Hz scan width; the centre is "
                 "5.00 Hz\n", "5.0000"},
      {"11", "0.5", "vennoscope: --centre 0.5 Hz is too low for a 2.5 Hz scan width; the "
                    "centre is 1.25 Hz\n", "1.2500"},
      {"0", "1599.99", "vennoscope: --centre 1599.99 Hz is too low for a 3200 Hz scan width; "
                       "the centre is 1600.00 Hz\n", "1600.0000"},
      // At the floor, and well above it: nothing to tell.
      {"0", "1600", "", "1600.0000"},
      {"9", "1000.5", "", "1000.5000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--mode ") + c.mode + " --centre " + c.centre);
    const std::string prefix = (folder_ / (std::string("m") + c.mode + "-" + c.centre)).string();
    ASSERT_EQ(Render({"--render", input.string(), "--out", prefix, "--mode", c.mode, "--centre",
                      c.centre, "--interval", "1"}),
              0);
    EXPECT_EQ(errors_.str(), c.told);
    const auto rows = Lines(prefix + "-peaks.csv");
    ASSERT_GT(rows.size(), 1u);
    std::istringstream row(rows[1]);
    std::string field;
    for (int i = 0; i < 5; ++i) std::getline(row, field, ',');
    EXPECT_EQ(field, c.centre_hz) << rows[1];
  }
}

// Segments start from the exact state one receiver would have there, so that
// every output is the same, byte for byte, whatever the threads and wherever
// the segments end: inside an interval, a few ticks long so that a warm-up
// reaches back over several of them, and before a file end that is no whole
// tick. The pictures auto-saved on the way are compared too.
TEST_F(RendererTest, SegmentsOnSeveralThreadsGiveTheOneThreadOutputs) {
  std::vector<short> samples = Tone(1612.3, 40.0);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> noise(-3000, 3000);
  for (short& s : samples) s = static_cast<short>(s / 2 + noise(random));
  // 40 s and 100 samples: the last tick is cut short.
  samples.resize(samples.size() + 100, 77);
  const fs::path input = folder_ / "noisy.wav";
  WriteWav(input, samples);
  const struct {
    const char* mode;
    const char* interval;
    int jobs;
    std::int64_t segment_ticks;
    std::vector<std::string> reference = {};
  } cases[] = {
      {"0", "1", 2, 1},     // a warm-up of 545 samples reaches over three segments
      {"2", "3", 3, 7},     // segments end inside an interval
      {"5", "32", 2, 0},    // the segment length the render chooses
      {"6", "5", 2, 9},     // narrow: the pre-decimator's ring warms up too
      {"7", "3", 3, 1},     // narrow segments of one tick, half of it warm-up
      {"9", "13", 4, 100},  // a warm-up of 22 s, longer than a segment
      {"11", "40", 2, 77},  // longer than the recording: the start's own state
      // A reference receiver runs in every segment too, its own width's
      // warm-up (87 s in mode 11) the longer one.
      {"0", "1", 2, 3, {"--reference", "1600"}},
      {"9", "13", 3, 50, {"--reference", "1612.3", "--reference-width", "11"}},
  };
  int case_number = 0;
  for (const auto& c : cases) {
    ++case_number;
    std::vector<std::string> options = {"--mode",   c.mode, "--interval", c.interval,
                                        "--centre", "1612", "--start",    "2026-12-17T07:00:00"};
    options.insert(options.end(), c.reference.begin(), c.reference.end());
    std::vector<std::string> outputs;
    for (const int jobs : {1, c.jobs}) {
      const std::string name =
          "c" + std::to_string(case_number) + "m" + c.mode + "j" + std::to_string(jobs);
      const fs::path pictures = folder_ / (name + "-pictures");
      fs::create_directory(pictures);
      std::vector<std::string> args = {
          "--render",   input.string(),    "--out",  (folder_ / name).string(),
          "--autosave", pictures.string(), "--jobs", std::to_string(jobs)};
      args.insert(args.end(), options.begin(), options.end());
      std::string error;
      const auto command = ParseCommandLine(args, error);
      ASSERT_TRUE(command) << error;
      ASSERT_EQ(RunRender(*command, errors_, nullptr, false, c.segment_ticks), 0) << errors_.str();
      std::string all;
      for (const char* suffix : {"-spectrum.bmp", "-dopplergram.bmp", "-peaks.csv"})
        all += Bytes((folder_ / name).string() + suffix);
      std::vector<fs::path> saved{fs::directory_iterator(pictures), fs::directory_iterator()};
      std::sort(saved.begin(), saved.end());
      for (const fs::path& picture : saved) all += picture.filename().string() + Bytes(picture);
      outputs.push_back(all);
    }
    EXPECT_GT(outputs[0].size(), 3 * 1000u);
    EXPECT_TRUE(outputs[0] == outputs[1])
        << "mode " << c.mode << ", interval " << c.interval << ", " << c.jobs
        << " jobs, segments of " << c.segment_ticks << " ticks";
  }
}

}  // namespace
