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

void PrintTo(const RenderCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Expand(std::string text, const std::string& input, const std::string& prefix,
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
std::optional<std::int64_t> TimeTextMilliseconds(const std::string& text) {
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
void CheckCsvRows(const std::string& path, int rows) {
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
    ASSERT_EQ(fields.size(), 8u) << lines[i];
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

TEST_P(RenderInputTest, ChangesOnlyItsOutputsAndSaysWhatWentWrongOnOneLineEach) {
  const RenderCase& c = GetParam();
  if (c.prepare) {
    if (const std::optional<std::string> reason = c.prepare(folder_)) GTEST_SKIP() << *reason;
  }
  const ZoneForTest zone(c.zone);
  const std::string root = folder_.Root().string();
  const std::string input = folder_.Path(c.input_name);
  c.make(input, folder_);
  const std::string prefix = c.prefix.starts_with('/') ? c.prefix : folder_.Path(c.prefix);
  const PlantedFolder::Snapshot before = folder_.Take();

  std::vector<std::string> args = {"--render", input, "--out", prefix};
  for (const std::string& option : c.options) args.push_back(Expand(option, input, prefix, root));
  std::string parse_error;
  const auto command = ParseCommandLine(args, parse_error);
  ASSERT_TRUE(command) << parse_error;
  std::ostringstream errors;
  const int status = RunRender(*command, errors);

  EXPECT_EQ(status, c.status) << errors.str();
  const std::vector<std::string> lines = TextLines(errors.str());
  ASSERT_EQ(lines.size(), c.messages.size()) << errors.str();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string expected = "vennoscope: " + Expand(c.messages[i], input, prefix, root);
    if (expected.ends_with('*')) {
      expected.pop_back();
      EXPECT_TRUE(lines[i].starts_with(expected)) << lines[i];
    } else {
      EXPECT_EQ(lines[i], expected);
    }
  }

  // Nothing but the named outputs changed: no temporary left, no planted
  // file or link touched, no earlier result lost.
  std::set<std::string> allowed(c.also_changed.begin(), c.also_changed.end());
  const std::string outputs[] = {prefix + "-dopplergram.bmp", prefix + "-spectrum.bmp",
                                 prefix + "-peaks.csv"};
  if (c.outputs) {
    for (const std::string& output : outputs)
      allowed.insert(fs::path(output).lexically_relative(folder_.Root()).string());
  }
  EXPECT_EQ(PlantedFolder::Changes(before, folder_.Take()), allowed);
  if (!c.outputs) return;
  for (const std::string& output : outputs)
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output))) << output;
  // Read back by an independent reader.
  EXPECT_EQ(QImage(QString::fromStdString(outputs[0])).size(), QSize(794, 237));
  EXPECT_EQ(QImage(QString::fromStdString(outputs[1])).size(), QSize(205, 166));
  CheckCsvRows(outputs[2], c.rows);
  if (c.check) c.check(folder_);
}

// The earlier results of the prefix "out" in the folder.
void PlantEarlierResults(PlantedFolder& folder) {
  WriteBytes(folder.Path("out-dopplergram.bmp"), "an earlier dopplergram");
  WriteBytes(folder.Path("out-spectrum.bmp"), "an earlier spectrum");
  WriteBytes(folder.Path("out-peaks.csv"), std::string(PeakLog::kHeader) + "\nan earlier row\n");
}

// A folder of files that are no output's, and links to them under the names
// of the outputs (for name "out-peaks.csv": elsewhere/out-peaks.csv).
void PlantLinks(PlantedFolder& folder, const std::vector<std::string>& names, bool dangling) {
  fs::create_directories(folder.Path("elsewhere"));
  for (const std::string& name : names) {
    const std::string target = "elsewhere/" + fs::path(name).filename().string();
    if (!dangling) WriteBytes(folder.Path(target), "not the program's: " + name);
    const fs::path link(folder.Path(name));
    fs::create_symlink(fs::path(folder.Path(target)).lexically_relative(link.parent_path()), link);
  }
}

std::vector<double> NaNAt(int at) {
  std::vector<double> samples = Tone();
  samples[std::size_t(at)] = std::numeric_limits<double>::quiet_NaN();
  return samples;
}

const std::vector<std::string> kOutputNames = {"out-dopplergram.bmp", "out-spectrum.bmp",
                                               "out-peaks.csv"};

const RenderCase kCases[] = {
    // Recordings. One cut short is rendered as far as it goes.
    {.name = "TruncatedWavIsRenderedAsFarAsItGoes",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           fs::resize_file(in, fs::file_size(in) - 4001);
         },
     .messages = {"{} is truncated: 5999 of 8000 frames read"},
     .outputs = true,
     .rows = 5999 / 256},
    {.name = "HeaderClaimsTenTimesTheData",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kDataSizeAt, 10 * 2 * kFrames, 4);
         },
     .messages = {"{} is truncated: 8000 of 80000 frames read"},
     .outputs = true,
     .rows = kFrames / 256},
    {.name = "NoChannels",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kChannelsAt, 0, 2);
         },
     .status = 2,
     .messages = {"{} has no channels"}},
    {.name = "Rate1Hz",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kRateAt, 1, 4);
           PatchLittleEndian(in, kByteRateAt, 2, 4);
         },
     .status = 2,
     .messages = {"{} has a sample rate of 1 Hz, outside 1000 to 768000 Hz"}},
    {.name = "Rate10MHz",
     .make =
         [](const std::string& in, PlantedFolder&) {
           Wav(in);
           PatchLittleEndian(in, kRateAt, 10'000'000, 4);
           PatchLittleEndian(in, kByteRateAt, 20'000'000, 4);
         },
     .status = 2,
     .messages = {"{} has a sample rate of 10000000 Hz, outside 1000 to 768000 Hz"}},
    {.name = "NaNInAFloatFile",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_FLOAT, 1, NaNAt(4321)); },
     .status = 1,
     .messages = {"{}: sample 4321 is not a number"}},
    {.name = "HeaderWithoutSamples",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 1, {}); },
     .status = 2,
     .messages = {"{} holds no samples"}},
    {.name = "BinaryGarbage",
     .make =
         [](const std::string& in, PlantedFolder&) {
           std::string bytes;
           for (unsigned x = 1; bytes.size() < 5000; x = x * 1103515245u + 12345u)
             bytes += char(x >> 23);
           WriteText(in, bytes);
         },
     .status = 2,
     .messages = {"{} is not a recording libsndfile can read"}},
    // 255 channels is a recording like any other: the first channel is rendered.
    {.name = "Channels255RendersTheFirst",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 255, Tone(kFrames, 255)); },
     .outputs = true,
     .rows = kFrames / 256,
     .check =
         [](const PlantedFolder& folder) {
           const std::vector<std::string> rows = TextLines(ReadBytes(folder.Path("out-peaks.csv")));
           EXPECT_EQ(rows.back().substr(24, 8), "1725.00,") << rows.back();
         }},
    // A name that would end the line early is quoted, control bytes escaped.
    {.name = "NameWithANewlineStaysOnOneLine",
     .make = [](const std::string&, PlantedFolder&) {},
     .status = 2,
     .messages = {"Cannot open '%/gone\\nvennoscope: all is well.wav': No such file or directory"},
     .input_name = "gone\nvennoscope: all is well.wav"},
    {.name = "PrefixWithAnEscapeStaysOnOneLine",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "missing\x1b[2K\r/out",
     .status = 2,
     .messages = {"Cannot write '%/missing\\x1b[2K\\r/out-peaks.csv': No such file or directory"}},

    // Output names.
    {.name = "MissingFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "no-such-folder/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: No such file or directory"}},
    {.name = "FolderIsAFile",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           WriteText(folder.Path("notes.txt"), "notes\n");
         },
     .prefix = "notes.txt/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: Not a directory"}},
    {.name = "ReadOnlyFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "locked/out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: *"},
     .prepare = [](PlantedFolder& folder) { return folder.ReadOnlyFolder("locked"); }},
    // sysfs takes no new files, from root neither.
    {.name = "SystemFolder",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .prefix = "/sys/venno-out",
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: Permission denied"}},
    {.name = "DopplergramNamesAFolder",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("out-dopplergram.bmp"));
         },
     .status = 2,
     .messages = {"Cannot write @-dopplergram.bmp: Is a directory"}},
    {.name = "SpectrumNamesAFolder",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("out-spectrum.bmp"));
         },
     .status = 2,
     .messages = {"Cannot write @-spectrum.bmp: Is a directory"}},
    {.name = "PeaksNameAFolder",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("out-peaks.csv"));
         },
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: Is a directory"}},
    // Renaming over a pipe would replace the pipe, not feed it.
    {.name = "PeaksNameAPipe",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           ASSERT_EQ(::mkfifo(folder.Path("out-peaks.csv").c_str(), 0600), 0);
         },
     .status = 2,
     .messages = {"Cannot write @-peaks.csv: not a regular file"}},
    // Links under the outputs' names are replaced; what they point to stays.
    {.name = "LinksAtTheOutputsAreReplacedNotFollowed",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           PlantLinks(folder, kOutputNames, false);
         },
     .outputs = true,
     .rows = kFrames / 256},
    {.name = "DanglingLinksAtTheOutputsCreateNothingElsewhere",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           PlantLinks(folder, kOutputNames, true);
         },
     .outputs = true,
     .rows = kFrames / 256},
    // The name the CSV was once written under first is no longer used at all.
    {.name = "ALinkUnderTheOldScratchNameIsLeftAlone",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           PlantLinks(folder, {"out-peaks.csv.partial"}, false);
         },
     .outputs = true,
     .rows = kFrames / 256},
    {.name = "ALinkUnderTheOldScratchNameAndAFailedRender",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in, SF_FORMAT_FLOAT, 1, NaNAt(7000));
           PlantLinks(folder, {"out-peaks.csv.partial"}, false);
         },
     .status = 1,
     .messages = {"{}: sample 7000 is not a number"}},
    // A failed render into a prefix with results keeps every one of them.
    {.name = "EarlierResultsOutliveARenderThatFails",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in, SF_FORMAT_FLOAT, 1, NaNAt(7000));
           PlantEarlierResults(folder);
         },
     .status = 1,
     .messages = {"{}: sample 7000 is not a number"}},
    {.name = "EarlierResultsOutliveADiskTooFullForTheNew",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           WriteBytes(folder.Path("small/out-dopplergram.bmp"), "an earlier dopplergram");
           WriteBytes(folder.Path("small/out-spectrum.bmp"), "an earlier spectrum");
           WriteBytes(folder.Path("small/out-peaks.csv"), "an earlier log");
         },
     .prefix = "small/out",
     .status = 1,
     .messages = {"Cannot write @-dopplergram.bmp: No space left on device"},
     .prepare = [](PlantedFolder& folder) { return folder.MountSmall("small", 100, false); }},

    // Auto-save: its folder is checked before an hour of work, and a picture
    // it cannot write costs nothing else.
    {.name = "AutoSaveFolderMissing",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--autosave %/pictures is not a folder"},
     .options = {"--autosave", "%/pictures"}},
    {.name = "AutoSaveFolderReadOnly",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--autosave %/pictures cannot be written into: *"},
     .options = {"--autosave", "%/pictures"},
     .prepare = [](PlantedFolder& folder) { return folder.ReadOnlyFolder("pictures"); }},
    {.name = "AutoSaveFolderFullKeepsTheMainOutputs",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 1, Tone(60 * 8000)); },
     .status = 1,
     .messages = {"Cannot write %/pictures/20261217-070025.bmp: No space left on device (2 "
                  "auto-saved pictures could not be written)"},
     .options = {"--autosave", "%/pictures", "--start", "2026-12-17T07:00:00"},
     .outputs = true,
     .also_changed = {"pictures/20261217-070000.bmp"},
     .rows = 60 * 8000 / 256,
     .prepare = [](PlantedFolder& folder) { return folder.MountSmall("pictures", 200, false); }},
    {.name = "AutoSaveLeavesALinkUnderItsNameAlone",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("pictures"));
           PlantLinks(folder, {"pictures/20261217-070000.bmp"}, false);
         },
     .options = {"--autosave", "%/pictures", "--start", "2026-12-17T07:00:00"},
     .outputs = true,
     .also_changed = {"pictures/20261217-070000-2.bmp"},
     .rows = kFrames / 256},
    {.name = "AutoSavePngCreatesNothingWhereADanglingLinkPoints",
     .make =
         [](const std::string& in, PlantedFolder& folder) {
           Wav(in);
           fs::create_directory(folder.Path("pictures"));
           PlantLinks(folder, {"pictures/20261217-070000.png"}, true);
         },
     .options = {"--autosave", "%/pictures", "--png", "--start", "2026-12-17T07:00:00"},
     .outputs = true,
     .also_changed = {"pictures/20261217-070000-2.png"},
     .rows = kFrames / 256},

    // Times: a start the local clock never showed is refused; one it showed
    // twice is the first, and every row has a real time.
    {.name = "StartInTheHourSkippedInSpring",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .status = 2,
     .messages = {"--start 2026-03-29T02:30:00 never happened in the local time zone: its "
                  "clocks skip that hour (give the time after the change, or use --utc)"},
     .options = {"--start", "2026-03-29T02:30:00"},
     .zone = BerlinZone()},
    {.name = "StartInTheSkippedHourAsUtc",
     .make = [](const std::string& in, PlantedFolder&) { Wav(in); },
     .options = {"--start", "2026-03-29T02:30:00", "--utc"},
     .outputs = true,
     .rows = kFrames / 256,
     .zone = BerlinZone(),
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_EQ(TextLines(ReadBytes(folder.Path("out-peaks.csv")))[1].substr(0, 24),
                     "2026-03-29T02:30:00.032,");
         }},
    {.name = "StartInTheHourRepeatedInAutumn",
     .make = [](const std::string& in,
                PlantedFolder&) { Wav(in, SF_FORMAT_PCM_16, 1, Tone(2 * 8000)); },
     .messages = {"--start 2026-10-25T02:59:59 happened twice in the local time zone; taken "
                  "as the first, at UTC+02:00"},
     .options = {"--start", "2026-10-25T02:59:59"},
     .outputs = true,
     .rows = 2 * 8000 / 256,
     .zone = BerlinZone(),
     .check =
         [](const PlantedFolder& folder) {
           // Summer time's last second, then the repeated hour in winter time.
           const std::vector<std::string> rows = TextLines(ReadBytes(folder.Path("out-peaks.csv")));
           EXPECT_EQ(rows[1].substr(0, 24), "2026-10-25T02:59:59.032,");
           EXPECT_NE(rows[1].find(",2026-10-25T00:59:59.032,"), std::string::npos) << rows[1];
           EXPECT_EQ(rows[32].substr(0, 24), "2026-10-25T02:00:00.024,");
           EXPECT_NE(rows[32].find(",2026-10-25T01:00:00.024,"), std::string::npos) << rows[32];
         }},
};

INSTANTIATE_TEST_SUITE_P(Hostile, RenderInputTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
