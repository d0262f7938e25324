/*
 * Checks reading and writing of the two-line settings text, sample rate first and device number
 * second, and the choice of folder for its file. Reading stores the rate in a Receiver before it
 * turns to the device, so a bad second line leaves the new rate in force. Tables of cases feed
 * parameterised tests for the text forms and locations, while the file tests work on real files in
 * a temporary folder of their own. Every test builds its own Receiver, so no test depends on
 * another having run.
 */
#include "gui/settings_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dsp/receiver.h"

namespace {

namespace fs = std::filesystem;

// --- Reading ------------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::string contents;
  // The values the receiver must hold afterwards, also when reading throws. In the failing rows,
  // 8000 and 0 mean that it still holds what it started with.
  Extended rate;
  std::int32_t device;
  const char* message;  // null when the file reads cleanly
};

class ReadTest : public testing::TestWithParam<ReadCase> {};

// The receiver is checked whether or not reading threw, because a throw on the second line comes
// after the rate was stored: "7999.5" followed by "x" ends with 7999.5 in force and device 0.
TEST_P(ReadTest, GivesTheValuesAndTheMessage) {
  const ReadCase& c = GetParam();
  Receiver rx;
  // A known rate must be in force beforehand: refused rates have to leave it alone, and the range
  // message quotes it.
  rx.SetSampleRate(8000);
  std::optional<std::string> message;
  try {
    ReadSettingsText(c.contents, rx);
  } catch (const ConversionError& error) {
    message = error.what();
  }
  EXPECT_EQ(rx.SampleRate(), c.rate);
  EXPECT_EQ(rx.DeviceIndex(), c.device);
  // Comparing optionals checks both that an exception came exactly when the row has a message and
  // that its text matches. The null pointer becomes nullopt first, since a std::string must not be
  // built from null.
  EXPECT_EQ(message, c.message ? std::optional<std::string>(c.message) : std::nullopt);
}

const std::string k63Ones(63, '1');
// This has to be a named object at namespace scope, because ReadCase keeps a bare pointer to its
// characters and a temporary would be gone before the test runs. It must also stay below k63Ones,
// which it reads while being initialised.
const std::string kCutAt63Message =
    "'" + k63Ones + "' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force";

// A line counts up to its 63rd character. "8000" plus 59 blanks fills those 63, so "junk" is
// dropped; 59 blanks plus "81250" make 64, so the last digit goes and 8125 is read. Blanks may
// surround the rate and precede the device, but "1 " is refused as a device. The lowest device is
// written as -2147483647 - 1 because 2147483648 does not fit an int, so its negation would have a
// wider type and be refused as narrowing inside the braces.
INSTANTIATE_TEST_SUITE_P(
    Contents, ReadTest,
    testing::Values(
        ReadCase{"AsWritten", " 8.01250000000000E+0003\r\n2\r\n", 8012.5L, 2, nullptr},
        ReadCase{"NegativeDevice", " 8.00000000000000E+0003\r\n-1\r\n", 8000, -1, nullptr},
        ReadCase{"BlanksSignAndSmallExponent", "  +8.5e3  \r\n  +7\r\n", 8500, 7, nullptr},
        ReadCase{"NoDigitBeforeThePoint", ".81e4\r\n0\r\n", 8100, 0, nullptr},
        ReadCase{"PointAtTheEnd", "7999.\r\n0\r\n", 7999, 0, nullptr},
        ReadCase{"LineFeedsOnly", "7999.5\n3\n", 7999.5L, 3, nullptr},
        ReadCase{"Empty", "", 8000, 0, "'' is not a valid floating point value"},
        ReadCase{"OneLineKeepsTheRate", "7999.5\r\n", 7999.5L, 0,
                 "'' is not a valid integer value"},
        ReadCase{"RateLettersStopsBeforeTheDevice", "abc\r\n3\r\n", 8000, 0,
                 "'abc' is not a valid floating point value"},
        ReadCase{"DeviceLettersKeepTheRate", "7999.5\r\nx\r\n", 7999.5L, 0,
                 "'x' is not a valid integer value"},
        ReadCase{"CommaIsNoDecimalSeparatorHere", "8000,5\r\n0\r\n", 8000, 0,
                 "'8000,5' is not a valid floating point value"},
        ReadCase{"RestOfALongLineIsSkipped", "8000" + std::string(59, ' ') + "junk\r\n1\r\n", 8000,
                 1, nullptr},
        ReadCase{"LongLineCutAt63", std::string(70, '1') + "\r\n0\r\n", 8000, 0,
                 kCutAt63Message.c_str()},
        ReadCase{"LongLineCutInsideTheNumber", std::string(59, ' ') + "81250\r\n0\r\n", 8125, 0,
                 nullptr},
        // What converts must still be a rate a card runs at, or nothing changes.
        ReadCase{"RateZero", "0\r\n3\r\n", 8000, 0,
                 "'0' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force"},
        ReadCase{"NegativeRate", "-8000\r\n3\r\n", 8000, 0,
                 "'-8000' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force"},
        ReadCase{"ADigitTooMany", "80125\r\n3\r\n", 8000, 0,
                 "'80125' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force"},
        ReadCase{"JustAboveTheHighest", "16000.001\r\n3\r\n", 8000, 0,
                 "'16000.001' is not a sample rate from 4000 to 16000 Hz; 8000 Hz stays in force"},
        ReadCase{"TheLowest", "4000\r\n3\r\n", 4000, 3, nullptr},
        ReadCase{"TheHighest", "16000\r\n3\r\n", 16000, 3, nullptr},
        ReadCase{"ExponentOutOfRange", "1E5000\r\n0\r\n", 8000, 0,
                 "'1E5000' is not a valid floating point value"},
        ReadCase{"NotANumber", "nan\r\n0\r\n", 8000, 0,
                 "'nan' is not a valid floating point value"},
        ReadCase{"Infinity", "inf\r\n0\r\n", 8000, 0, "'inf' is not a valid floating point value"},
        ReadCase{"ExponentWithoutDigits", "8E\r\n0\r\n", 8000, 0,
                 "'8E' is not a valid floating point value"},
        ReadCase{"HexadecimalRate", "0x1p13\r\n0\r\n", 8000, 0,
                 "'0x1p13' is not a valid floating point value"},
        ReadCase{"BlankAfterTheDevice", "8000\r\n1 \r\n", 8000, 0,
                 "'1 ' is not a valid integer value"},
        ReadCase{"DeviceFraction", "8000\r\n1.0\r\n", 8000, 0,
                 "'1.0' is not a valid integer value"},
        ReadCase{"LowestDevice", "8000\r\n-2147483648\r\n", 8000, -2147483647 - 1, nullptr},
        ReadCase{"DeviceBeyond32Bits", "8000\r\n2147483648\r\n", 8000, 0,
                 "'2147483648' is not a valid integer value"},
        ReadCase{"DeviceFarBeyond32Bits", "8000\r\n99999999999999999999\r\n", 8000, 0,
                 "'99999999999999999999' is not a valid integer value"},
        ReadCase{"LeadingZerosAreDigits", "8000\r\n00000000000000000000001\r\n", 8000, 1, nullptr}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(SettingsFileTest, AnAbsentOrUnreadableFileChangesNothing) {
  QTemporaryDir folder;
  Receiver rx;
  rx.SetSampleRate(8000);
  std::string problem;
  // The new temporary folder holds no such file. That is reported through the state alone, without
  // a problem text.
  EXPECT_EQ(ReadSettingsFile(fs::path(folder.path().toStdString()) / "VENNOS.INI", rx, problem),
            SettingsFileState::Absent);
  EXPECT_EQ(problem, "");
  // The folder itself is passed as the file, so the path exists but cannot be read as one. The
  // same receiver is used for both calls, so the checks below cover both.
  EXPECT_EQ(ReadSettingsFile(fs::path(folder.path().toStdString()), rx, problem),
            SettingsFileState::NotRead);
  EXPECT_EQ(problem, "Cannot read " + folder.path().toStdString() + ": not a regular file");
  EXPECT_EQ(rx.SampleRate(), 8000);
  EXPECT_EQ(rx.DeviceIndex(), 0);
}

// The separator is an argument, so "8012.5" fails when a comma is asked for. TextToFloat accepts
// blanks around the number and throws on bad text; ParseFloat, called here with false, refuses a
// blank at either end and answers with nullopt.
TEST(SettingsFileTest, FloatConversionTakesTheSeparatorItIsGiven) {
  EXPECT_EQ(TextToFloat(" 8012,5 ", ","), 8012.5L);
  EXPECT_EQ(TextToFloat("-1,5e-3", ","), -0.0015L);
  EXPECT_THROW(TextToFloat("8012.5", ","), ConversionError);
  EXPECT_EQ(ParseFloat("1234.5", ".", false), 1234.5L);
  EXPECT_EQ(ParseFloat(" 1234.5", ".", false), std::nullopt);
  EXPECT_EQ(ParseFloat("1234.5 ", ".", false), std::nullopt);
}

// --- Writing ------------------------------------------------------------------

struct RateCase {
  const char* name;
  Extended rate;
  const char* text;
};

class RateTextTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateTextTest, IsTheFixedScientificForm) {
  EXPECT_EQ(SettingsRateText(GetParam().rate), GetParam().text);
  // The width is fixed: sign or blank, one digit, the point, 14 decimals, E, the exponent's sign
  // and its four digits make 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23.
  EXPECT_EQ(SettingsRateText(GetParam().rate).size(), 23u);
}

// Fourteen decimals keep 15 significant digits. 100000000000000.5 is 1.000000000000005E14, exactly
// halfway at the last place, and goes up to 1.00000000000001; its negative moves away from zero
// likewise. 9.9999999999999999 rounds up to 10, so the mantissa returns to 1 and the exponent
// rises to 1.
INSTANTIATE_TEST_SUITE_P(
    Rates, RateTextTest,
    testing::Values(
        RateCase{"Nominal", 8000, " 8.00000000000000E+0003"},
        RateCase{"Zero", 0, " 0.00000000000000E+0000"},
        RateCase{"Negative", -8000, "-8.00000000000000E+0003"},
        RateCase{"Calibrated", 8012.5L, " 8.01250000000000E+0003"},
        RateCase{"Small", 0.001L, " 1.00000000000000E-0003"},
        RateCase{"Third", 1.0L / 3, " 3.33333333333333E-0001"},
        RateCase{"TwoThirdsRoundsUp", 2.0L / 3, " 6.66666666666667E-0001"},
        RateCase{"CarryIntoTheExponent", 9.9999999999999999L, " 1.00000000000000E+0001"},
        RateCase{"TieRoundsAwayFromZero", 100000000000000.5L, " 1.00000000000001E+0014"},
        RateCase{"NegativeTie", -100000000000000.5L, "-1.00000000000001E+0014"},
        RateCase{"LargeExponent", 1e300L, " 1.00000000000000E+0300"}),
    [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// Opened in binary so that CR and LF are compared as they stand on disk. A file that cannot be
// opened gives an empty string, which then fails the comparison.
std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(SettingsFileTest, WritesExactlyTwoLinesEndedByCrLfAndReadsThemBack) {
  QTemporaryDir folder;
  const fs::path path = fs::path(folder.path().toStdString()) / "VENNOS.INI";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the write. It has 48 bytes against the new 29, so overwriting without cutting the file would
  // leave a visible tail.
  std::ofstream(path, std::ios::binary) << "an older and longer file that must be replaced\r\n";
  Receiver rx;
  rx.SetSampleRate(8012.5L);
  rx.SetDeviceIndex(-1);
  ASSERT_EQ(WriteSettingsFile(path, rx), std::nullopt);
  EXPECT_EQ(Bytes(path), " 8.01250000000000E+0003\r\n-1\r\n");
  EXPECT_EQ(SettingsFileText(8000, 0), " 8.00000000000000E+0003\r\n0\r\n");

  // Other values are set first, so the checks below pass only if reading really stores both.
  rx.SetSampleRate(0);
  rx.SetDeviceIndex(0);
  std::string problem;
  EXPECT_EQ(ReadSettingsFile(path, rx, problem), SettingsFileState::Read);
  EXPECT_EQ(rx.SampleRate(), 8012.5L);
  EXPECT_EQ(rx.DeviceIndex(), -1);
  EXPECT_EQ(fs::directory_iterator(folder.path().toStdString())->path(), path)
      << "a temporary file was left behind";
}

TEST(SettingsFileTest, CreatesTheConfigurationFolderWhenMissing) {
  QTemporaryDir folder;
  // Two levels, "cfg" and "vennoscope", do not exist yet, so creating just the last one would not
  // be enough.
  const fs::path path = fs::path(folder.path().toStdString()) / "cfg" / "vennoscope" / "VENNOS.INI";
  Receiver rx;
  rx.SetSampleRate(8000);
  rx.SetDeviceIndex(2);
  ASSERT_EQ(WriteSettingsFile(path, rx), std::nullopt);
  EXPECT_EQ(Bytes(path), " 8.00000000000000E+0003\r\n2\r\n");
}

TEST(SettingsFileTest, AFailedWriteSaysWhyAndLeavesWhatStoodThere) {
  QTemporaryDir folder;
  const fs::path root(folder.path().toStdString());
  // A folder where the file should be: the new file cannot take its place.
  const fs::path occupied = root / "VENNOS.INI";
  fs::create_directory(occupied);
  // The entry inside shows afterwards that the failed write did not empty or replace the folder.
  std::ofstream(occupied / "keep") << "x";
  Receiver rx;
  rx.SetSampleRate(8000);
  const std::optional<std::string> failure = WriteSettingsFile(occupied, rx);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find(occupied.string()), std::string::npos) << *failure;
  EXPECT_TRUE(fs::exists(occupied / "keep"));
  // Counted before "plain" is created below, which would add a second entry. At this point the
  // occupied folder must stand alone in root.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root)) ++entries;
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";

  // A plain file where a folder should be: nothing can be created.
  std::ofstream(root / "plain") << "x";
  EXPECT_TRUE(WriteSettingsFile(root / "plain" / "VENNOS.INI", rx).has_value());
}

struct LocationCase {
  const char* name;
  bool writable;
  const char* xdg;
  const char* home;
  const char* expected;
};

class LocationTest : public testing::TestWithParam<LocationCase> {};

// The program's own folder wins when it is writable. Otherwise an absolute XDG folder is used,
// then .config under the home folder; the relative "cfg" is passed over in favour of the latter.
TEST_P(LocationTest, IsBesideTheProgramUnlessThatCannotBeWritten) {
  const LocationCase& c = GetParam();
  EXPECT_EQ(SettingsFileLocation("/opt/vennoscope/bin", c.writable, c.xdg, c.home),
            fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Places, LocationTest,
    testing::Values(
        LocationCase{"WritableProgramFolder", true, "/x/cfg", "/home/u",
                     "/opt/vennoscope/bin/VENNOS.INI"},
        LocationCase{"XdgConfigHome", false, "/x/cfg", "/home/u", "/x/cfg/vennoscope/VENNOS.INI"},
        LocationCase{"HomeConfig", false, "", "/home/u", "/home/u/.config/vennoscope/VENNOS.INI"},
        LocationCase{"RelativeXdgIsIgnored", false, "cfg", "/home/u",
                     "/home/u/.config/vennoscope/VENNOS.INI"},
        LocationCase{"NowhereElse", false, "", "", "/opt/vennoscope/bin/VENNOS.INI"}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

struct ProgramPlaceCase {
  const char* program_dir;
  bool writable;
  const char* expected;
};

// Installed, the program keeps its settings in the user's configuration
// folder even where it may write (as root); run from a build or an unpacked
// folder, beside itself as always.
TEST(SettingsPlace, FollowsWhereTheProgramRuns) {
  // Folders are compared whole, after tidying: "/usr/bin/" and "prefix/./bin" count as installed,
  // while "/optical/bin" is not under "/opt". Being below /usr is not enough, as
  // "/usr/src/vennoscope/build" shows, and a folder beneath the install prefix's bin does not
  // count either.
  const ProgramPlaceCase cases[] = {
      {"/usr/bin", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/usr/bin/", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/usr/local/bin", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/bin", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/opt", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/opt/vennoscope/bin", true, "/x/cfg/vennoscope/VENNOS.INI"},
      // The prefix it was built to be installed under.
      {"/home/u/prefix/bin", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/home/u/prefix/./bin", true, "/x/cfg/vennoscope/VENNOS.INI"},
      {"/home/u/vennoscope/build", true, "/home/u/vennoscope/build/VENNOS.INI"},
      {"/home/u/Downloads/vennoscope-0.3", true, "/home/u/Downloads/vennoscope-0.3/VENNOS.INI"},
      {"/usr/src/vennoscope/build", true, "/usr/src/vennoscope/build/VENNOS.INI"},
      {"/optical/bin", true, "/optical/bin/VENNOS.INI"},
      {"/home/u/prefix/bin/sub", true, "/home/u/prefix/bin/sub/VENNOS.INI"},
      // A folder it cannot write sends the settings away, installed or not.
      {"/srv/shared/vennoscope", false, "/x/cfg/vennoscope/VENNOS.INI"},
  };
  for (const ProgramPlaceCase& c : cases) {
    // Names the row in a failure, as the whole table runs inside one test.
    SCOPED_TRACE(c.program_dir);
    EXPECT_EQ(SettingsFileLocationFor(c.program_dir, c.writable, "/home/u/prefix/bin", "/x/cfg",
                                      "/home/u"),
              fs::path(c.expected));
  }
  // Without XDG_CONFIG_HOME: ~/.config.
  EXPECT_EQ(SettingsFileLocationFor("/usr/bin", true, "", "", "/root"),
            fs::path("/root/.config/vennoscope/VENNOS.INI"));
}

}  // namespace
