// A station left to itself through midnight, as --headless wires it:
// --grab-minutes 10 --latest latest.png --stack 4 --log peaks-%Y%m%d.csv
// --keep-days 1 --utc, on samples whose times a clock steps on by their count
// (as the capture clock does), fed as fast as the chain takes them so that
// the simulated hours pass in seconds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/unattended_options.h"
#include "display/peak_log.h"
#include "display/qt_locale_texts.h"
#include "display/tuning.h"
#include "display/windowless_display.h"
#include "picture/qt_picture_font.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 8000;

// The time of the samples fed so far, from a start in UTC.
class SampleClock : public Clock {
 public:
  explicit SampleClock(const LocalTime& start) : start_ms_(WallMilliseconds(start)) {}
  LocalTime Now() const override {
    return FromWallMilliseconds(start_ms_ + samples * 1000 / kRate);
  }
  std::int64_t samples = 0;

 private:
  std::int64_t start_ms_;
};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class StationDayTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPictureFont(&font_);
    folder_ = fs::temp_directory_path() / ("venno_station_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    SetPictureFont(nullptr);
  }

  void PlantOld(const std::string& name) {
    std::ofstream(folder_ / name) << "old";
    fs::last_write_time(folder_ / name,
                        fs::file_time_type::clock::now() - std::chrono::hours(72));
  }

  QtPictureFont font_;
  fs::path folder_;
};

TEST_F(StationDayTest, SlotsLatestDailyLogsAndTidyingAcrossMidnight) {
  // Yesterday's station left these; foreign files, a link and a folder
  // among them must outlive the tidying.
  for (const char* name : {"20261214-2350.png", "20261214-2350-stack.png", "peaks-20261214.csv",
                           "notes.txt", "peaks-20261214.csv.bak", "20261214-2350.png.orig"})
    PlantOld(name);
  fs::create_directory(folder_ / "20261214-0000.png");
  fs::create_symlink(folder_ / "notes.txt", folder_ / "20261213-0000.png");

  UnattendedOptions options;
  options.grab_minutes = 10;
  options.latest = "latest.png";
  options.stack = 4;
  options.keep_days = 1;
  const std::string log_name = (folder_ / "peaks-%Y%m%d.csv").string();
  const std::unique_ptr<OutputPruner> pruner = PrunerOf(options, folder_.string(), {log_name});
  ASSERT_TRUE(pruner);
  std::vector<std::string> tidied;

  SampleClock clock({2026, 12, 17, 23, 37, 30, 0, 0});
  const QtLocaleTexts locale{QLocale::c()};
  WindowlessDisplay display(clock, locale);
  ApplyTuning(display.Radio(), {.mode = 9, .centre = 1000, .gain = std::nullopt, .interval = 32});
  display.StartAutoSave(folder_.string(), true, false, true, ColourMap::Grey, GrabsOf(options));
  auto log = std::make_unique<PeakLog>();
  std::string error;
  ASSERT_TRUE(log->Start(log_name, error)) << error;
  display.SetPeakLog(std::move(log));
  std::vector<std::string> failures;
  display.SetFailureAction([&](const std::string& text) { failures.push_back(text); });

  // A web server's reader: every latest.png it reads is a whole picture.
  std::atomic<bool> done{false};
  std::vector<std::string> served;
  std::thread reader([&] {
    while (!done) {
      std::string bytes = Bytes(folder_ / "latest.png");
      if (!bytes.empty() && (served.empty() || served.back() != bytes)) served.push_back(bytes);
      std::this_thread::yield();
    }
  });
  // Joined however the test ends.
  struct Joined {
    std::atomic<bool>& done;
    std::thread& thread;
    ~Joined() {
      done = true;
      if (thread.joinable()) thread.join();
    }
  } joined{done, reader};

  // A carrier at 1001 Hz in noise, 23:37:30 to 00:22:30; tidied every hour
  // of the samples' time, as the station's hourly timer does.
  std::mt19937 random(24);
  std::normal_distribution<double> noise(0, 300);
  std::vector<std::int16_t> block(256);
  const std::int64_t total = std::int64_t(45) * 60 * kRate;
  int hour = -1;
  for (std::int64_t n = 0; n < total; n += std::int64_t(block.size())) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      const double t = double(n + std::int64_t(i)) / kRate;
      block[i] = std::int16_t(std::lround(1000 * std::sin(2 * M_PI * 1001 * t) + noise(random)));
    }
    display.Input().ProcessSamples(block);
    clock.samples += std::int64_t(block.size());
    if (clock.Now().hour != hour) {
      hour = clock.Now().hour;
      if (std::optional<std::string> line = pruner->Tidy()) tidied.push_back(*line);
    }
  }
  display.Finish();
  done = true;
  reader.join();
  EXPECT_TRUE(failures.empty()) << failures.front();

  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_))
    names.insert(entry.path().filename().string());
  const std::set<std::string> expected = {
      "20261217-2330.png",       "20261217-2340.png",       "20261217-2340-stack.png",
      "20261217-2350.png",       "20261217-2350-stack.png", "20261218-0000.png",
      "20261218-0000-stack.png", "20261218-0010.png",       "20261218-0010-stack.png",
      "20261218-0020.png",       "20261218-0020-stack.png", "latest.png",
      "latest-stack.png",        "peaks-20261217.csv",      "peaks-20261218.csv",
      "notes.txt",               "peaks-20261214.csv.bak",  "20261214-2350.png.orig",
      "20261214-0000.png",       "20261213-0000.png"};
  EXPECT_EQ(names, expected);
  ASSERT_EQ(tidied.size(), 1u) << "one line for the one batch";
  EXPECT_NE(tidied[0].find("removed 3 files older than 1 days"), std::string::npos) << tidied[0];

  // latest.png is the last slot's picture; what the reader saw was always
  // one of the pictures, whole.
  EXPECT_EQ(Bytes(folder_ / "latest.png"), Bytes(folder_ / "20261218-0020.png"));
  std::set<std::string> pictures;
  for (const std::string& name : names) {
    if (name.size() == 17 && name.ends_with(".png") && fs::is_regular_file(folder_ / name) &&
        !fs::is_symlink(folder_ / name)) {
      pictures.insert(Bytes(folder_ / name));
    }
  }
  ASSERT_FALSE(served.empty());
  for (const std::string& bytes : served) {
    EXPECT_TRUE(pictures.count(bytes));
  }

  // The log: a file per UTC day, each with its header, rows strictly
  // increasing from the first file into the second, each in its own day.
  std::vector<std::string> times;
  for (const char* day : {"20261217", "20261218"}) {
    const std::vector<std::string> lines = Lines(folder_ / ("peaks-" + std::string(day) + ".csv"));
    ASSERT_GE(lines.size(), 2u) << day;
    EXPECT_EQ(lines[0], PeakLog::kHeader) << day;
    const std::string date = std::string(day).substr(0, 4) + "-" + std::string(day).substr(4, 2) +
                             "-" + std::string(day).substr(6, 2);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string time = lines[i].substr(0, lines[i].find(','));
      ASSERT_EQ(time.substr(0, 10), date) << lines[i];
      if (!times.empty()) {
        ASSERT_GT(time, times.back()) << "after " << times.back();
      }
      times.push_back(time);
    }
  }
}

}  // namespace
