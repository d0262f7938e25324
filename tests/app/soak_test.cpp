#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/renderer.h"
#include "tests/display/display_fakes.h"

// Hours of generated input through the renderer with auto-save: the log must
// have one row per column drawn, the picture series every column once, and
// resident memory must not grow after the first minute. An hour by default;
// VENNO_SOAK_HOURS=24 for the long run (see the README).

namespace {

namespace fs = std::filesystem;

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double SoakHours() {
  const char* hours = std::getenv("VENNO_SOAK_HOURS");
  return hours != nullptr ? std::atof(hours) : 1.0;
}

// A carrier that drifts a few hertz over each hour, with noise and now and
// then a short burst, written as 16-bit WAV at 8000 Hz.
void WriteSoakInput(const fs::path& path, double hours) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 300);
  std::vector<short> block(8000);
  double phase = 0;
  const long seconds = std::lround(hours * 3600);
  for (long second = 0; second < seconds; ++second) {
    for (int i = 0; i < 8000; ++i) {
      const double t = second + i / 8000.0;
      phase += 2 * M_PI * (1603 + 4 * std::sin(2 * M_PI * t / 3600)) / 8000;
      double v = 2500 * std::sin(phase) + noise(random);
      if (second % 97 == 0) v += 6000 * std::sin(2 * M_PI * 1650 * t);
      block[i] = static_cast<short>(std::lround(v));
    }
    ASSERT_EQ(sf_write_short(file, block.data(), 8000), 8000);
  }
  sf_close(file);
}

class SoakTest : public ViewTest {};

TEST_F(SoakTest, EveryColumnLoggedAndSavedOnceInSteadyMemory) {
  const fs::path folder = UniqueTestFolder("venno_soak");
  const fs::path input = folder / "soak.wav";
  const fs::path pictures = folder / "pictures";
  fs::create_directories(pictures);
  const double hours = SoakHours();
  WriteSoakInput(input, hours);
  const std::string prefix = (folder / "soak").string();

  std::string error;
  const auto command = ParseCommandLine({"--render", input.string(), "--out", prefix, "--start",
                                         "2026-12-17T21:00:00", "--autosave", pictures.string()},
                                        error);
  ASSERT_TRUE(command) << error;
  long after_first_minute = 0;
  long at_end = 0;
  std::ostringstream errors;
  const int status = RunRender(*command, errors, [&](std::int64_t samples, std::int64_t, bool) {
    if (after_first_minute == 0 && samples >= 8000 * 60) after_first_minute = ResidentKilobytes();
    at_end = ResidentKilobytes();
  });
  ASSERT_EQ(status, 0) << errors.str();

  std::ifstream csv(prefix + "-peaks.csv");
  std::vector<std::string> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(line);
  ASSERT_FALSE(rows.empty());
  rows.erase(rows.begin());
  const long samples = std::lround(hours * 3600 * 8000);
  ASSERT_EQ(long(rows.size()), samples / 256) << "one row per column, a column per tick";

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(pictures)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), (rows.size() + 791) / 792);
  // Picture k begins with column 792 k: its name is that column's time.
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string& time = rows[k * 792];  // 2026-12-17T21:00:00.032,...
    const std::string expected = time.substr(0, 4) + time.substr(5, 2) + time.substr(8, 2) + "-" +
                                 time.substr(11, 2) + time.substr(14, 2) + time.substr(17, 2) +
                                 ".bmp";
    ASSERT_EQ(files[k].filename().string(), expected) << "picture " << k;
  }
  // The last picture holds the columns left over, the rest of it white.
  QImage last(QString::fromStdString(files.back().string()));
  const std::size_t leftover = rows.size() - (files.size() - 1) * 792;
  EXPECT_EQ(qGray(last.pixel(int(leftover) - 1, 205)), 0);
  for (int x = int(leftover); x < 792; ++x) {
    ASSERT_EQ(qGray(last.pixel(x, 102)), 255) << "column " << x << " was never drawn";
  }

#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in quarantine, some hundreds of
  // megabytes, so resident memory grows under it whatever the program does;
  // its leak check stands in for this one there.
  (void)at_end;
  (void)after_first_minute;
#else
  EXPECT_LE(at_end, after_first_minute + 1024)
      << "resident memory grew from " << after_first_minute << " kB to " << at_end << " kB";
#endif
  fs::remove_all(folder);
}

}  // namespace
