/*
 * Checks how the window's kept settings turn into text and back, first in memory and then through
 * a file. The in-memory tests parse a text into a KeptSettings and compare both the values and the
 * remarks made on single lines. The file tests work in a temporary folder of their own and also
 * look at the state returned and the messages, which carry the file's name. Throughout, a line
 * that cannot be used costs only itself, and a line with an unknown key is kept and written out
 * again.
 */
#include "gui/kept_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Values chosen to strain the text form. Several numbers sit on the limits that the bad-line table
// below names: mode 11, gain -6, interval 40960, black level -100 and range 120.
KeptSettings Everything() {
  KeptSettings kept;
  kept.tuning.mode = 11;
  // Not a short decimal: only the exact text brings it back.
  kept.tuning.centre = 1000.0L / 3;
  kept.tuning.gain = -6;
  kept.tuning.interval = 40960;
  // A backslash, quotes, a tab and a newline, followed by text with "#" and "=". Written without
  // escapes, the part after the newline would be read as a line of its own.
  kept.title = "Beacon \\ \"DK0WCY\"\tnight\nline #2 = x";
  kept.autosave_folder = "/home/obs/pictures with blanks";
  kept.autosave_png = true;
  kept.peak_log = "";
  kept.capture_device = "USB Audio CODEC: - (hw:1,0)";
  kept.utc = true;
  kept.double_size = true;
  kept.palette = ColourMap::Cividis;
  kept.contrast = false;
  kept.contrast_black_db = -100;
  kept.contrast_range_db = 120;
  return kept;
}

// Compares field by field, so that a failure names the field. Station, meteor settings and unknown
// lines are not compared here; a test that needs them checks them itself.
void ExpectSame(const KeptSettings& got, const KeptSettings& want) {
  EXPECT_EQ(got.tuning.mode, want.tuning.mode);
  EXPECT_EQ(got.tuning.centre, want.tuning.centre);
  EXPECT_EQ(got.tuning.gain, want.tuning.gain);
  EXPECT_EQ(got.tuning.interval, want.tuning.interval);
  EXPECT_EQ(got.title, want.title);
  EXPECT_EQ(got.autosave_folder, want.autosave_folder);
  EXPECT_EQ(got.autosave_png, want.autosave_png);
  EXPECT_EQ(got.peak_log, want.peak_log);
  EXPECT_EQ(got.capture_device, want.capture_device);
  EXPECT_EQ(got.utc, want.utc);
  EXPECT_EQ(got.double_size, want.double_size);
  EXPECT_EQ(got.palette, want.palette);
  EXPECT_EQ(got.contrast, want.contrast);
  EXPECT_EQ(got.contrast_black_db, want.contrast_black_db);
  EXPECT_EQ(got.contrast_range_db, want.contrast_range_db);
}

// The remarks as "line: text", a skipped line marked with a "!".
std::vector<std::string> Remarks(std::string_view text, KeptSettings& kept) {
  std::vector<std::string> said;
  for (const KeptSettingsRemark& remark : ParseKeptSettings(text, kept))
    said.push_back(std::to_string(remark.line) + (remark.skipped ? "! " : ": ") + remark.text);
  return said;
}

TEST(KeptSettings, EveryValueReadsBackExactlyAsWritten) {
  KeptSettings with_unknown = Everything();
  // Unknown lines are held in their written form: this is a backslash and a "t", not a tab. They
  // must not be unescaped or escaped again on the way through.
  with_unknown.unknown_lines = {"future_key=a\\tb", "x.y-z="};
  for (const KeptSettings& want : {Everything(), KeptSettings{}, with_unknown}) {
    KeptSettings got;
    got.tuning.mode = 3;  // replaced whole
    // Remarks as such are allowed, since the unknown keys earn one each. Only the "!" of a skipped
    // line is a failure.
    for (const std::string& remark : Remarks(KeptSettingsText(want), got))
      EXPECT_EQ(remark.find('!'), std::string::npos) << remark;
    ExpectSame(got, want);
    EXPECT_EQ(got.unknown_lines, want.unknown_lines);
  }
}

// A file cut short by a power cut, or edited badly by hand: what is good
// in it is still taken, and each line that is not is named.
TEST(KeptSettings, EachBadLineIsSkippedAndTheOthersTaken) {
  // Most numbers lie just past a limit, such as 12 where 11 is the highest, or 2 where 3 is the
  // lowest. Others have the right value in a wrong form: a blank before the 9, a decimal comma, a
  // capital in "Viridis". An unknown key with a broken escape is skipped, not kept.
  const struct {
    // A std::string and not a char pointer, so that the lines with NUL bytes keep their full
    // length.
    std::string line;
    const char* reason;
  } cases[] = {
      {"scan_mode=12", "scan_mode must be a whole number from 0 to 11"},
      {"scan_mode= 9", "scan_mode must be a whole number from 0 to 11"},
      {"centre_hz=4000", "centre_hz must be a frequency above 0 and below 4000"},
      {"centre_hz=1,5", "centre_hz must be a frequency above 0 and below 4000"},
      {"centre_hz=", "centre_hz must be a frequency above 0 and below 4000"},
      {"gain=10", "gain must be a whole number from -6 to 9"},
      {"interval=0", "interval must be a whole number of ticks from 1 to 40960"},
      {"autosave_format=gif", "autosave_format must be bmp or png"},
      {"utc=1", "utc must be yes or no"},
      {"meteors=on", "meteors must be yes or no"},
      {"station_latitude=91", "station_latitude"},
      {"station_code=a/b", "station_code"},
      {"station_city=[x]", "station_city"},
      {"meteor_threshold=0.5", "meteor_threshold: meteor threshold 0.5 dB is out of range (1 to 60 dB)"},
      {"meteor_band=1050:950", "meteor_band: meteor band 1050:950 must have LOW below HIGH"},
      {"meteor_gap=soon", "meteor_gap must be a number in seconds, not 'soon'"},
      {"meteor_noise_jump=40", "meteor_noise_jump: meteor noise jump 40 dB is out of range (1 to 30 dB)"},
      {"meteor_coverage=0", "meteor_coverage: meteor coverage 0 % is out of range (1 to 100 %)"},
      {"double_size=2", "double_size must be yes or no"},
      {"palette=jet", "palette must be grey, viridis, magma or cividis"},
      {"palette=Viridis", "palette must be grey, viridis, magma or cividis"},
      {"contrast=yes", "contrast must be on or off"},
      {"contrast_black_db=201", "contrast_black_db must be a whole number of dB from -100 to 200"},
      {"contrast_black_db=40.5", "contrast_black_db must be a whole number of dB from -100 to 200"},
      {"contrast_range_db=2", "contrast_range_db must be a whole number of dB from 3 to 120"},
      {"title=a\\qb", "title has a broken \\ escape or a NUL byte"},
      {"title=ends\\", "title has a broken \\ escape or a NUL byte"},
      {"title=a\0b"s, "title has a broken \\ escape or a NUL byte"},
      {"title=" + std::string(256, 'x'), "title is longer than 255 characters"},
      {"future_key=a\\qb", "future_key has a broken \\ escape or a NUL byte"},
      {"autosave_fol", "not a key=value line"},
      {"=9", "not a key=value line"},
      {"\0\0\0\0=\0\0"s, "not a key=value line"},
      {"t\xC3\xADtle=x", "not a key=value line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    KeptSettings got;
    // The bad line stands third, between good ones, hence the "3!" below. The title line ends in
    // CR LF, and the CR must not become part of the title. A blank line follows, and the last line
    // has no line end at all.
    const std::vector<std::string> said =
        Remarks("scan_mode=9\ntitle=Beacon\r\n" + c.line + "\n\nutc=yes", got);
    ASSERT_EQ(said.size(), 1u);
    // The station's reasons are its own (tested with it): here only the key.
    EXPECT_TRUE(said[0].starts_with("3! " + std::string(c.reason))) << said[0];
    EXPECT_TRUE(said[0].ends_with("; the line is skipped")) << said[0];
    // A skipped line must not be stored for writing back either, neither here nor among the
    // unknown lines below.
    EXPECT_TRUE(got.meteor_lines.empty());
    EXPECT_EQ(got.tuning.mode, 9);
    EXPECT_EQ(got.title, "Beacon");
    EXPECT_EQ(got.utc, true);
    EXPECT_TRUE(got.unknown_lines.empty());
  }
  // A bad value does not undo the good one before it.
  KeptSettings got;
  EXPECT_EQ(Remarks("gain=3\ngain=99", got).size(), 1u);
  EXPECT_EQ(got.tuning.gain, 3);
}

TEST(KeptSettings, UnknownKeysAndAByteOrderMarkAreToldAndKept) {
  KeptSettings got;
  EXPECT_EQ(
      Remarks("\xEF\xBB\xBFscan_mode=9\r\nfuture_key=a\\tb\r\n# x\n\nx.y-z=\ncentre_hz=1000", got),
      (std::vector<std::string>{
          "0: begins with a byte order mark, which is skipped",
          "2: future_key is not a setting of this version; the line is kept as it is",
          "5: x.y-z is not a setting of this version; the line is kept as it is"}));
  EXPECT_EQ(got.tuning.mode, 9);
  EXPECT_EQ(got.tuning.centre, 1000);
  // Keys that the text does not name stay unset, so they can be told apart from a value that was
  // given.
  EXPECT_FALSE(got.tuning.gain || got.title || got.utc);
  EXPECT_EQ(got.unknown_lines, (std::vector<std::string>{"future_key=a\\tb", "x.y-z="}));
  const std::string written = KeptSettingsText(got);
  EXPECT_FALSE(written.starts_with("\xEF\xBB\xBF"));
  // The newlines at both ends of the searched text make sure that the unknown lines are written
  // whole, next to each other and in the order read.
  EXPECT_NE(written.find("\nfuture_key=a\\tb\nx.y-z=\n"), std::string::npos) << written;
}

// The station and the counter's settings are typed by hand and no control of
// the window changes them: they are written back exactly as they were read.
TEST(KeptSettings, StationAndMeteorKeysAreTakenAndWrittenBackAsRead) {
  // The trailing zeros of 51.50 and 12.0 would be lost if the lines were written from parsed
  // numbers. The observer has two backslashes in the text, which read as one in the value and must
  // be two again when written.
  const std::string keys =
      "station_code=XX9\nstation_observer=A. \\\\Tester\nstation_latitude=51.50\n"
      "meteor_band=950:1050\nmeteor_threshold=12.0\nmeteor_min_duration=0.2\n"
      "meteor_noise_jump=6\nmeteor_coverage=75\nmeteor_future=3\n";
  KeptSettings got;
  EXPECT_EQ(Remarks("meteors=yes\nmeteor_marks=no\n" + keys, got),
            std::vector<std::string>{"11: meteor_future is not a setting of this version; the "
                                     "line is kept as it is"});
  EXPECT_EQ(got.meteors, true);
  EXPECT_EQ(got.meteor_marks, false);
  EXPECT_EQ(got.station.code, "XX9");
  EXPECT_EQ(got.station.observer, "A. \\Tester");
  EXPECT_EQ(got.station.latitude, "51.50");
  EXPECT_EQ(got.meteor.band_low_hz, 950);
  EXPECT_EQ(got.meteor.band_high_hz, 1050);
  EXPECT_EQ(got.meteor.threshold_db, 12);
  // Compared exactly as a long double; where that type is wider than double, a value that had
  // passed through a double would differ.
  EXPECT_EQ(got.meteor.least_duration_s, 0.2L);
  // The text has no meteor_gap line, so the default must still stand.
  EXPECT_EQ(got.meteor.join_gap_s, MeteorSettings().join_gap_s);
  EXPECT_EQ(got.meteor.noise_jump_db, 6);
  EXPECT_EQ(got.meteor.coverage_percent, 75);
  const std::string written = KeptSettingsText(got);
  EXPECT_NE(written.find("meteors=yes\nmeteor_marks=no\n" + keys), std::string::npos) << written;
}

// Gives each test an empty folder, so that the file is absent at the start, and removes the folder
// with all it holds afterwards.
class KeptSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char name[] = "/tmp/venno-kept-XXXXXX";
    folder_ = ::mkdtemp(name);
    path_ = folder_ / kKeptSettingsFileName;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
  fs::path path_;
};

TEST_F(KeptSettingsFile, WrittenThenReadBack) {
  KeptSettings got;
  std::vector<std::string> messages;
  // An absent file is a state of its own and gives no message: messages is not cleared before it
  // is checked below.
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::Absent);
  ASSERT_EQ(WriteKeptSettingsFile(path_, Everything()), std::nullopt);
  ASSERT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::Read);
  // front() is reached only when the check has failed, and then there is a first message.
  EXPECT_TRUE(messages.empty()) << messages.front();
  ExpectSame(got, Everything());
  // Nothing left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(KeptSettingsFile, WhatIsNotASmallRegularFileIsRefusedWithoutWaiting) {
  std::vector<std::string> messages;
  KeptSettings got;
  // A pipe with no writer would hold a blocking open forever.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::Refused);
  fs::remove(path_);
  // The link is judged by what it leads to. Reading this device to its end would never finish.
  fs::create_symlink("/dev/zero", path_);
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::Refused);
  fs::remove(path_);
  // The first line is good, and its 7 bytes bring the file to 7 over the limit. The gain must
  // still not be taken: a refused file is refused whole.
  std::ofstream(path_) << "gain=3\n" << std::string(kMaxKeptSettingsBytes, '#');
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::Refused);
  EXPECT_FALSE(got.tuning.gain);
  const std::string name = path_.string();
  EXPECT_EQ(messages, (std::vector<std::string>{
                          name + " is not a regular file; the defaults are used",
                          name + " is not a regular file; the defaults are used",
                          name + " is larger than 16384 bytes: not a settings file of ours; the "
                                 "defaults are used"}));
}

TEST_F(KeptSettingsFile, BadLinesAreNamedWithTheFileButNeverFloodTheLog) {
  KeptSettings got;
  std::vector<std::string> messages;
  std::ofstream(path_) << "gain=99\nfuture=1\n";
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::PartlyRead);
  const std::string name = path_.string();
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                name + ", line 1: gain must be a whole number from -6 to 9; the line is skipped",
                name + ", line 2: future is not a setting of this version; the line is kept as "
                       "it is"}));

  // Only what this version does not know: nothing lost, nothing to keep aside.
  messages.clear();
  // Opening the stream again empties the file, so the bad gain line is gone. The byte order mark
  // and the unknown key give the two messages, but neither makes the reading partial.
  std::ofstream(path_) << "\xEF\xBB\xBF"
                       << "future=1\n";
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::Read);
  EXPECT_EQ(messages.size(), 2u);

  messages.clear();
  std::ofstream garbage(path_);
  for (int i = 0; i < 30; ++i) garbage << "\x01\x02\n";
  garbage << "scan_mode=9\n";
  // Closes the stream so that its buffered bytes are in the file before it is read. The temporary
  // streams above do this at the end of their statements.
  garbage.close();
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, messages), KeptSettingsState::PartlyRead);
  EXPECT_EQ(got.tuning.mode, 9);
  ASSERT_EQ(messages.size(), 11u);
  EXPECT_EQ(messages[9], name + ", line 10: not a key=value line; the line is skipped");
  EXPECT_EQ(messages[10], name + ": 20 more lines like those above");
}

}  // namespace
