#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/number_text.h"
#include "tests/audio/recording_test_files.h"
#include "app/command_line.h"
#include "picture/picture_font.h"
#include "picture/qt_picture_font.h"
#include "app/renderer.h"

namespace {

namespace fs = std::filesystem;

// Offsets in the 44-byte header libsndfile writes for WAV PCM and float.
constexpr std::streamoff kChannelsAt = 22;
constexpr std::streamoff kRateAt = 24;
constexpr std::streamoff kByteRateAt = 28;
constexpr std::streamoff kDataSizeAt = 40;

constexpr int kSeconds = 1;
constexpr int kFrames = 8000 * kSeconds;

// 1725 Hz in the first channel, eight bins above the 1600 Hz centre; a
// stronger 1475 Hz in every other channel, which must not be seen.
std::vector<double> Tone(int frames = kFrames, int channels = 1) {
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

void Wav(const std::string& path, int format = SF_FORMAT_PCM_16, int channels = 1,
         std::vector<double> samples = Tone()) {
  WriteRecording(path, SF_FORMAT_WAV | format, 8000, channels, std::span<const double>(samples));
}

struct RenderCase {
  const char* name;
  // Makes the recording at input, and whatever the case needs in folder.
  std::function<void(const std::string& input, const fs::path& folder)> make;
  // Where the outputs go, in folder.
  std::string prefix = "out";
  // What the one line on the error stream says, "{}" standing for the input
  // and "@" for the prefix; null when the render succeeds.
  const char* message = nullptr;
  bool skip_as_root = false;
};

void PrintTo(const RenderCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Expand(std::string text, const std::string& input, const std::string& prefix) {
  for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, input);
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, prefix);
  return text;
}

// The entries of the prefix's folder that begin with the prefix's name and "-".
std::set<std::string> PrefixEntries(const std::string& prefix) {
  std::set<std::string> names;
  const fs::path folder = fs::path(prefix).parent_path();
  const std::string start = fs::path(prefix).filename().string() + "-";
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(start)) names.insert(name);
  }
  return names;
}

class RenderInputTest : public testing::TestWithParam<RenderCase> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "venno-hostile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_font_ = CurrentPictureFont();
    SetPictureFont(&font_);
  }
  void TearDown() override {
    SetPictureFont(previous_font_);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
  QtPictureFont font_;

 private:
  const PictureFont* previous_font_ = nullptr;
};

TEST_P(RenderInputTest, FailsWithOneLineAndNoOutputOrRendersWhole) {
  const RenderCase& c = GetParam();
  if (c.skip_as_root && ::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string input = (folder_ / "in.wav").string();
  c.make(input, folder_);
  const std::string prefix = c.prefix.starts_with('/') ? c.prefix : (folder_ / c.prefix).string();
  const std::set<std::string> before = PrefixEntries(prefix);

  std::string parse_error;
  const auto command = ParseCommandLine({"--render", input, "--out", prefix}, parse_error);
  ASSERT_TRUE(command) << parse_error;
  std::ostringstream errors;
  const int status = RunRender(*command, errors);

  const std::set<std::string> after = PrefixEntries(prefix);
  if (!c.message) {
    EXPECT_EQ(status, 0) << errors.str();
    EXPECT_EQ(errors.str(), "");
    for (const char* suffix : {"dopplergram.bmp", "spectrum.bmp", "peaks.csv"}) {
      EXPECT_TRUE(after.contains(fs::path(prefix).filename().string() + "-" + suffix)) << suffix;
    }
    std::ifstream peaks(prefix + "-peaks.csv");
    std::string row, last;
    while (std::getline(peaks, row)) last = row;
    EXPECT_EQ(last.substr(24, 8), "1725.00,") << last;
    return;
  }
  EXPECT_NE(status, 0);
  EXPECT_EQ(errors.str(), "vennoscope: " + Expand(c.message, input, prefix) + "\n");
  // Nothing of ours is left, and nothing that was there before is gone.
  EXPECT_EQ(after, before);
}

const RenderCase kCases[] = {
    // Recordings.
    {"TruncatedWav",
     [](const std::string& in, const fs::path&) {
       Wav(in);
       fs::resize_file(in, fs::file_size(in) - 4001);
     },
     "out", "{} is truncated: 5999 of 8000 frames read"},
    {"HeaderClaimsTenTimesTheData",
     [](const std::string& in, const fs::path&) {
       Wav(in);
       PatchLittleEndian(in, kDataSizeAt, 10 * 2 * kFrames, 4);
     },
     "out", "{} is truncated: 8000 of 80000 frames read"},
    {"NoChannels",
     [](const std::string& in, const fs::path&) {
       Wav(in);
       PatchLittleEndian(in, kChannelsAt, 0, 2);
     },
     "out", "{} has no channels"},
    {"Rate1Hz",
     [](const std::string& in, const fs::path&) {
       Wav(in);
       PatchLittleEndian(in, kRateAt, 1, 4);
       PatchLittleEndian(in, kByteRateAt, 2, 4);
     },
     "out", "{} has a sample rate of 1 Hz, outside 1000 to 768000 Hz"},
    {"Rate10MHz",
     [](const std::string& in, const fs::path&) {
       Wav(in);
       PatchLittleEndian(in, kRateAt, 10'000'000, 4);
       PatchLittleEndian(in, kByteRateAt, 20'000'000, 4);
     },
     "out", "{} has a sample rate of 10000000 Hz, outside 1000 to 768000 Hz"},
    {"NaNInAFloatFile",
     [](const std::string& in, const fs::path&) {
       std::vector<double> samples = Tone();
       samples[4321] = std::numeric_limits<double>::quiet_NaN();
       Wav(in, SF_FORMAT_FLOAT, 1, samples);
     },
     "out", "{}: sample 4321 is not a number"},
    {"HeaderWithoutSamples",
     [](const std::string& in, const fs::path&) { Wav(in, SF_FORMAT_PCM_16, 1, {}); }, "out",
     "{} holds no samples"},
    {"BinaryGarbage",
     [](const std::string& in, const fs::path&) {
       std::string bytes;
       for (unsigned x = 1; bytes.size() < 5000; x = x * 1103515245u + 12345u)
         bytes += char(x >> 23);
       WriteText(in, bytes);
     },
     "out", "{} is not a recording libsndfile can read"},

    // 255 channels is a recording like any other: the first channel is rendered.
    {"Channels255RendersTheFirst",
     [](const std::string& in, const fs::path&) {
       Wav(in, SF_FORMAT_PCM_16, 255, Tone(kFrames, 255));
     }},

    // Output paths.
    {"MissingFolder", [](const std::string& in, const fs::path&) { Wav(in); }, "no-such-folder/out",
     "Cannot write @-peaks.csv.partial: No such file or directory"},
    {"FolderIsAFile",
     [](const std::string& in, const fs::path& folder) {
       Wav(in);
       WriteText((folder / "notes.txt").string(), "notes\n");
     },
     "notes.txt/out", "Cannot write @-peaks.csv.partial: Not a directory"},
    {"ReadOnlyFolder",
     [](const std::string& in, const fs::path& folder) {
       Wav(in);
       fs::create_directory(folder / "locked");
       fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
     },
     "locked/out", "Cannot write @-peaks.csv.partial: Permission denied", true},
    // sysfs takes no new files, from root neither.
    {"SystemFolder", [](const std::string& in, const fs::path&) { Wav(in); }, "/sys/venno-out",
     "Cannot write @-peaks.csv.partial: Permission denied"},
    {"LogNamesAFolder",
     [](const std::string& in, const fs::path& folder) {
       Wav(in);
       fs::create_directory(folder / "out-peaks.csv.partial");
     },
     "out", "Cannot write @-peaks.csv.partial: Is a directory"},
    {"DopplergramNamesAFolder",
     [](const std::string& in, const fs::path& folder) {
       Wav(in);
       fs::create_directory(folder / "out-dopplergram.bmp");
     },
     "out", "Cannot write @-dopplergram.bmp: Is a directory"},
    {"SpectrumNamesAFolder",
     [](const std::string& in, const fs::path& folder) {
       Wav(in);
       fs::create_directory(folder / "out-spectrum.bmp");
     },
     "out", "Cannot write @-spectrum.bmp: Is a directory"},
    {"PeaksNameAFolder",
     [](const std::string& in, const fs::path& folder) {
       Wav(in);
       fs::create_directory(folder / "out-peaks.csv");
     },
     "out", "Cannot write @-peaks.csv: Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Hostile, RenderInputTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
