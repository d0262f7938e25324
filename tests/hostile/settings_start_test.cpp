/*
 * Starts the window with something awkward planted under the settings file's name, then checks the
 * values in force, the error box, standard error and what lies on disk after shut-down. A table of
 * cases drives one parameterised test, which plants, starts, looks at the live window, stops, and
 * only then looks at the folder. Standard error is diverted from before the start until after the
 * stop, because both ends can report. Two further tests cover a settings file that is a symbolic
 * link, and the names given to kept copies when earlier ones exist.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/gui/window_test_fixture.h"
#include "tests/hostile/planted_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The settings file as start-up meets it, and what the window then has: the
// values, the reports shown, the lines on standard error, whether the
// capture is open, the file that shut-down writes, and whether what was
// planted under the name is kept beside it as VENNOS.INI.bad.
struct SettingsCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Plants the file (or whatever stands under its name) at path.
  std::function<void(const fs::path& path)> plant;
  Extended rate;
  // A refused rate leaves the device at its default too: "80125" followed by "1" is expected to
  // give device 0, not 1.
  std::int32_t device;
  QString report;  // the one unhandled-error report, or empty for none
  bool capture_open;
  // Empty means that nothing could be written, and the path must then still be a folder.
  std::string written;
  // The lines on standard error, "@" standing for the file's path.
  std::vector<std::string> errors = {};
  bool kept = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

// The returned planter owns its contents by value. Contents with NUL bytes need the s suffix, or
// they would end at the first one, and a literal is split after \0 when digits follow, since
// "\000" would be read as a single octal escape.
std::function<void(const fs::path&)> Holding(std::string contents) {
  return [contents](const fs::path& path) { WriteBytes(path.string(), contents); };
}

// WindowTest is already a GoogleTest fixture, so the parameter is mixed in through
// WithParamInterface; TestWithParam would bring a second testing::Test base.
class SettingsStartTest : public WindowTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsStartTest, TakesWhatConvertsSaysWhatDoesNotAndLosesNothing) {
  const SettingsCase& c = GetParam();
  // An ASSERT inside a planter leaves only the planter, not this test; if nothing was planted, the
  // lstat below stops the test.
  c.plant(settings_path_);
  const fs::path folder = settings_path_.parent_path();
  PlantedFolder::Entry planted;
  {
    struct stat info {};
    // lstat describes a link itself, where stat would describe what it points to, such as
    // /dev/zero.
    ASSERT_EQ(::lstat(settings_path_.c_str(), &info), 0);
    planted.mode = info.st_mode;
    // A link is remembered by its target's name and a regular file by its bytes. Pipes and folders
    // are remembered by mode alone, as reading a pipe here would wait for a writer.
    if (S_ISLNK(info.st_mode)) planted.content = fs::read_symlink(settings_path_).string();
    if (S_ISREG(info.st_mode)) planted.content = ReadBytes(settings_path_.string());
  }
  std::ostringstream errors;
  // Only EXPECT is used in this body until the old buffer is back: an ASSERT would return with
  // std::cerr still pointing into the destroyed stream.
  std::streambuf* const previous = std::cerr.rdbuf(errors.rdbuf());
  Start();

  EXPECT_EQ(window_->receiver().SampleRate(), c.rate);
  // -0 and +0 compare equal, so the sign is checked separately.
  EXPECT_EQ(std::signbit(window_->receiver().SampleRate()), std::signbit(c.rate));
  EXPECT_EQ(window_->receiver().DeviceIndex(), c.device);
  // With no report the expected list is empty, so an unexpected box fails as well as a missing
  // one.
  QStringList expected;
  if (!c.report.isEmpty()) expected.append(c.report);
  EXPECT_EQ(boxes_.Texts(), expected);
  for (const ShownBox& box : boxes_.boxes) EXPECT_EQ(box.caption, "Vennoscope");
  EXPECT_EQ(window_->capture().IsOpen(), c.capture_open);
  // No case carries a centre frequency: it must show the same text whatever was planted.
  EXPECT_EQ(ui().centreFrequencyEdit->text(), "1600.00");

  // Shut-down writes the settings and may complain, as it does for AFolder, so std::cerr is given
  // back only after it.
  Stop();
  std::cerr.rdbuf(previous);
  std::vector<std::string> lines;
  for (std::string line : c.errors) {
    // Each search begins at the start of the line again, which relies on the settings path holding
    // no "@" of its own.
    for (std::size_t at; (at = line.find('@')) != std::string::npos;)
      line.replace(at, 1, settings_path_.string());
    lines.push_back("vennoscope: " + line);
  }
  // Lines are compared in order, so the notice about the kept copy must follow the complaint that
  // the file could not be read.
  if (c.kept) {
    lines.push_back("vennoscope: " + settings_path_.string() +
                    " could not be read; it is kept as " + settings_path_.string() + ".bad.");
  }
  EXPECT_EQ(TextLines(errors.str()), lines);

  if (c.written.empty()) {
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(settings_path_)));
  } else {
    // symlink_status does not follow links, so a link left in place fails here even if it leads to
    // a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(settings_path_)));
    EXPECT_EQ(SettingsBytes(), c.written);
  }
  const fs::path bad = settings_path_.string() + ".bad";
  ASSERT_EQ(fs::exists(fs::symlink_status(bad)), c.kept);
  if (c.kept) {
    struct stat info {};
    ASSERT_EQ(::lstat(bad.c_str(), &info), 0);
    // The whole mode is compared, type and permission bits together, so a kept pipe must still be
    // a pipe and a kept link still a link.
    EXPECT_EQ(info.st_mode, planted.mode);
    if (S_ISLNK(info.st_mode)) {
      EXPECT_EQ(fs::read_symlink(bad).string(), planted.content);
    } else if (S_ISREG(info.st_mode)) {
      EXPECT_EQ(ReadBytes(bad.string()), planted.content);
    }
  }
  // Nothing else: no temporary left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  // The settings path itself, plus the kept copy if there is one.
  EXPECT_EQ(entries, c.kept ? 2 : 1);
}

// The form shut-down writes: a leading space, fourteen decimals, a four-digit exponent and CRLF
// line ends. 8012.5 becomes 8.01250000000000E+0003.
const std::string kDefaults = " 8.00000000000000E+0003\r\n0\r\n";
const char* const kTooLarge =
    "Cannot read @: more than 4096 bytes, not a settings file; the default settings are used.";
const char* const kNotAFile = "Cannot read @: not a regular file; the default settings are used.";

// Files that are not read complain on standard error and show no box; values that do not convert,
// or lie out of range, show one box. In each case but AFolder the planted entry is kept. A good
// rate survives a bad device: "8012.5" then "2147483648", one above the largest 32-bit integer,
// gives 8012.5 and device 0. 1e4933 exceeds the largest Extended, about 1.19e4932, and fails to
// convert, while that largest value converts and then fails the range check.
INSTANTIATE_TEST_SUITE_P(
    Hostile, SettingsStartTest,
    testing::Values(
        // Neither read nor held in memory: the file has two short lines.
        SettingsCase{"TenMegabytesOnOneLine",
                     Holding(std::string(10 << 20, 'x')),
                     8000,
                     0,
                     {},
                     true,
                     kDefaults,
                     {kTooLarge},
                     true},
        SettingsCase{"TenMegabytesAfterTheRate",
                     Holding(" 8.01250000000000E+0003" + std::string(10 << 20, ' ') + "\r\n0\r\n"),
                     8000,
                     0,
                     {},
                     true,
                     kDefaults,
                     {kTooLarge},
                     true},
        // A pipe would hold up the start, a device fill the memory.
        SettingsCase{"APipe",
                     [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                     8000,
                     0,
                     {},
                     true,
                     kDefaults,
                     {kNotAFile},
                     true},
        SettingsCase{"ALinkToDevZero",
                     [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
                     8000,
                     0,
                     {},
                     true,
                     kDefaults,
                     {kNotAFile},
                     true},
        // A folder under the name is left as it is, and nothing can replace it.
        SettingsCase{"AFolder",
                     [](const fs::path& path) { fs::create_directory(path); },
                     8000,
                     0,
                     {},
                     true,
                     "",
                     {kNotAFile,
                      "Cannot write @: Is a directory; the sample rate 8000 Hz and the "
                      "device number 0 were not kept."}},
        SettingsCase{"BinaryGarbage",
                     Holding("\x7f\xff\x01\x80\r\n\x02\r\n"s),
                     8000,
                     0,
                     "'\\x7f\\xff\\x01\\x80' is not a valid floating point value.",
                     true,
                     kDefaults,
                     {},
                     true},
        // The message would end at the NUL byte if it were passed on as it is.
        SettingsCase{"NulInTheRate",
                     Holding("80\0"
                             "00\r\n0\r\n"s),
                     8000,
                     0,
                     "'80\\x0000' is not a valid floating point value.",
                     true,
                     kDefaults,
                     {},
                     true},
        SettingsCase{"NulInTheDevice",
                     Holding("8012.5\r\n1\0\r\n"s),
                     8012.5L,
                     0,
                     "'1\\x00' is not a valid integer value.",
                     true,
                     " 8.01250000000000E+0003\r\n0\r\n",
                     {},
                     true},
        SettingsCase{"RateBeyondTheExtendedRange",
                     Holding("1e4933\r\n0\r\n"),
                     8000,
                     0,
                     "'1e4933' is not a valid floating point value.",
                     true,
                     kDefaults,
                     {},
                     true},
        // Numbers, but no rate a card runs at: refused, the default stays.
        SettingsCase{"LargestExtendedRate",
                     Holding("1.18973149535723E+4932\r\n0\r\n"),
                     8000,
                     0,
                     "'1.18973149535723E+4932' is not a sample rate from 4000 to 16000 Hz; 8000 "
                     "Hz stays in force.",
                     true,
                     kDefaults,
                     {},
                     true},
        SettingsCase{"RateMinusZero",
                     Holding("-0\r\n0\r\n"),
                     8000,
                     0,
                     "'-0' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force.",
                     true,
                     kDefaults,
                     {},
                     true},
        SettingsCase{"RateWithADigitTooMany",
                     Holding("80125\r\n1\r\n"),
                     8000,
                     0,
                     "'80125' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force.",
                     true,
                     kDefaults,
                     {},
                     true},
        SettingsCase{"DeviceTwoToThe31",
                     Holding("8012.5\r\n2147483648\r\n"),
                     8012.5L,
                     0,
                     "'2147483648' is not a valid integer value.",
                     true,
                     " 8.01250000000000E+0003\r\n0\r\n",
                     {},
                     true},
        SettingsCase{"DeviceBelowTheLowest",
                     Holding("8000\r\n-2147483649\r\n"),
                     8000,
                     0,
                     "'-2147483649' is not a valid integer value.",
                     true,
                     kDefaults,
                     {},
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file linked from elsewhere is read; the file the program writes
// takes the link's place, and the file it pointed to stays as it was.
TEST_F(WindowTest, ALinkedSettingsFileIsReadAndReplacedByTheProgramsOwn) {
  const fs::path elsewhere = settings_path_.parent_path() / "elsewhere.ini";
  WriteBytes(elsewhere.string(), "8012.5\r\n0\r\n");
  // The relative target resolves against the folder holding the link, which is where elsewhere.ini
  // was written.
  fs::create_symlink("elsewhere.ini", settings_path_);
  Start();
  EXPECT_EQ(window_->receiver().SampleRate(), 8012.5L);
  Stop();
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(settings_path_)));
  EXPECT_EQ(SettingsBytes(), " 8.01250000000000E+0003\r\n0\r\n");
  // Had shut-down written through the link, this file would now hold the long form of the rate.
  EXPECT_EQ(ReadBytes(elsewhere.string()), "8012.5\r\n0\r\n");
}

// An earlier copy kept aside is never overwritten: the next takes a new name.
TEST_F(WindowTest, AnUnreadFileIsKeptUnderTheFirstFreeName) {
  const std::string bad = settings_path_.string() + ".bad";
  WriteBytes(bad, "kept by an earlier run");
  // Both rates fail to convert, so each run has a file to put aside. The first finds .bad taken
  // and uses .bad-2; the second finds both taken and uses .bad-3.
  for (const char* contents : {"typo\r\n0\r\n", "tpyo\r\n0\r\n"}) {
    Start(contents);
    Stop();
  }
  EXPECT_EQ(ReadBytes(bad), "kept by an earlier run");
  EXPECT_EQ(ReadBytes(bad + "-2"), "typo\r\n0\r\n");
  EXPECT_EQ(ReadBytes(bad + "-3"), "tpyo\r\n0\r\n");
  EXPECT_EQ(SettingsBytes(), kDefaults);
}

}  // namespace
