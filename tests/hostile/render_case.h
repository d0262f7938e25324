#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/renderer.h"
#include "display/peak_log.h"
#include "dsp/number_text.h"
#include "picture/picture_font.h"
#include "picture/qt_picture_font.h"
#include "tests/audio/recording_test_files.h"
#include "tests/hostile/planted_folder.h"

// A table of hostile cases for --render, in two files: the recordings and
// output names in render_inputs_test.cpp, auto-save and times in
// render_unattended_test.cpp. What they share is here.

namespace render_case {

namespace fs = std::filesystem;

// Offsets in the 44-byte header libsndfile writes for WAV PCM and float.
inline constexpr std::streamoff kChannelsAt = 22;
inline constexpr std::streamoff kRateAt = 24;
inline constexpr std::streamoff kByteRateAt = 28;
inline constexpr std::streamoff kDataSizeAt = 40;

inline constexpr int kSeconds = 1;
inline constexpr int kFrames = 8000 * kSeconds;

// 1725 Hz in the first channel, eight bins above the 1600 Hz centre; a
// stronger 1475 Hz in every other channel, which must not be seen.
inline std::vector<double> Tone(int frames = kFrames, int channels = 1) {
  std::vector<double> samples(std::size_t(frames) * channels, 0.0);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      samples[std::size_t(i) * channels + c] =
          c == 0 ? 0.4 * std::sin(2 * std::numbers::pi * 1725 * i / 8000.0)
                 : 0.6 * std::sin(2 * std::numbers::pi * 1475 * i / 8000.0);
    }
  }
  return samples;
}

inline void Wav(const std::string& path, int format = SF_FORMAT_PCM_16, int channels = 1,
                std::vector<double> samples = Tone()) {
  WriteRecording(path, SF_FORMAT_WAV | format, 8000, channels, std::span<const double>(samples));
}

// One hostile case for --render: the recording and whatever it plants in
// its folder, the command's further options, and what must come of it.
struct RenderCase {
  const char* name;
  // Makes the recording at input, and plants what the case needs in folder.
  std::function<void(const std::string& input, PlantedFolder& folder)> make;
  // Where the outputs go, in the folder (or absolute).
  std::string prefix = "out";
  int status = 0;
  // The lines on the error stream, in order: "{}" stands for the input, "@"
  // for the prefix and "%" for the folder; a line ending in "*" need only
  // begin as given.
  std::vector<std::string> messages = {};
  // Options after --render INPUT --out PREFIX, with "%" for the folder.
  std::vector<std::string> options = {};
  // Whether the three outputs are this run's afterwards.
  bool outputs = false;
  // Entries besides the outputs that the run adds or changes, in the folder.
  std::vector<std::string> also_changed = {};
  // Rows the CSV must have, when it is written.
  int rows = -1;
  const char* zone = nullptr;
  const char* input_name = "in.wav";
  // Why the case cannot be planted here, if it cannot.
  std::function<std::optional<std::string>(PlantedFolder& folder)> prepare = nullptr;
  // Further checks on the folder afterwards.
  std::function<void(const PlantedFolder& folder)> check = nullptr;
};

inline void PrintTo(const RenderCase& c, std::ostream* out) {
  *out << c.name;
}

inline std::string Expand(std::string text, const std::string& input, const std::string& prefix,
                          const std::string& folder) {
  const std::pair<std::string, std::string> marks[] = {{"{}", input}, {"@", prefix}, {"%", folder}};
  for (const auto& [mark, value] : marks) {
    for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += value.size())
      text.replace(at, mark.size(), value);
  }
  return text;
}

// Milliseconds since 1970 of "YYYY-MM-DDTHH:MM:SS.mmm" read as UTC, or
// nothing when a field is out of its range or the text is not of that form.
inline std::optional<std::int64_t> TimeTextMilliseconds(const std::string& text) {
  int year, month, day, hour, minute, second, millisecond;
  char tail = 0;
  if (text.size() != 23 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &year, &month,
                                       &day, &hour, &minute, &second, &millisecond, &tail) != 7)
    return std::nullopt;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0)
    return std::nullopt;
  const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second, millisecond),
                         Qt::UTC);
  if (!moment.isValid()) return std::nullopt;
  return moment.toMSecsSinceEpoch();
}

// Every row of the CSV: whole, both times real ones, and the times one
// column apart, always the same step.
inline void CheckCsvRows(const std::string& path, int rows) {
  const std::vector<std::string> lines = TextLines(ReadBytes(path));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], PeakLog::kHeader);
  if (rows >= 0) {
    EXPECT_EQ(int(lines.size()) - 1, rows);
  }
  std::optional<std::int64_t> previous, step;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream row(lines[i]);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 11u) << lines[i];
    ASSERT_TRUE(TimeTextMilliseconds(fields[0])) << lines[i];
    const std::optional<std::int64_t> utc = TimeTextMilliseconds(fields[3]);
    ASSERT_TRUE(utc) << lines[i];
    if (previous) {
      if (!step) step = *utc - *previous;
      EXPECT_GT(*utc, *previous) << lines[i];
      EXPECT_EQ(*utc - *previous, *step) << lines[i];
    }
    previous = utc;
  }
}

class RenderInputTest : public testing::TestWithParam<RenderCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Root().empty());
    previous_font_ = CurrentPictureFont();
    SetPictureFont(&font_);
  }
  void TearDown() override {
    SetPictureFont(previous_font_);
  }

  PlantedFolder folder_;
  QtPictureFont font_;

 private:
  const PictureFont* previous_font_ = nullptr;
};

// The earlier results of the prefix "out" in the folder.
inline void PlantEarlierResults(PlantedFolder& folder) {
  WriteBytes(folder.Path("out-dopplergram.bmp"), "an earlier dopplergram");
  WriteBytes(folder.Path("out-spectrum.bmp"), "an earlier spectrum");
  WriteBytes(folder.Path("out-peaks.csv"), std::string(PeakLog::kHeader) + "\nan earlier row\n");
}

// A folder of files that are no output's, and links to them under the names
// of the outputs (for name "out-peaks.csv": elsewhere/out-peaks.csv).
inline void PlantLinks(PlantedFolder& folder, const std::vector<std::string>& names,
                       bool dangling) {
  fs::create_directories(folder.Path("elsewhere"));
  for (const std::string& name : names) {
    const std::string target = "elsewhere/" + fs::path(name).filename().string();
    if (!dangling) WriteBytes(folder.Path(target), "not the program's: " + name);
    const fs::path link(folder.Path(name));
    fs::create_symlink(fs::path(folder.Path(target)).lexically_relative(link.parent_path()), link);
  }
}

inline std::vector<double> NaNAt(int at) {
  std::vector<double> samples = Tone();
  samples[std::size_t(at)] = std::numeric_limits<double>::quiet_NaN();
  return samples;
}

inline const std::vector<std::string> kOutputNames = {"out-dopplergram.bmp", "out-spectrum.bmp",
                                                      "out-peaks.csv"};

}  // namespace render_case
