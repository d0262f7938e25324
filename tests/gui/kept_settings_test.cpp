#include "gui/kept_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

KeptSettings Everything() {
  KeptSettings kept;
  kept.tuning.mode = 11;
  // Not a short decimal: only the exact text brings it back.
  kept.tuning.centre = 1000.0L / 3;
  kept.tuning.gain = -6;
  kept.tuning.interval = 40960;
  kept.title = "Beacon \\ \"DK0WCY\"\tnight\nline #2 = x";
  kept.autosave_folder = "/home/obs/pictures with blanks";
  kept.autosave_png = true;
  kept.peak_log = "";
  kept.utc = true;
  return kept;
}

void ExpectSame(const KeptSettings& got, const KeptSettings& want) {
  EXPECT_EQ(got.tuning.mode, want.tuning.mode);
  EXPECT_EQ(got.tuning.centre, want.tuning.centre);
  EXPECT_EQ(got.tuning.gain, want.tuning.gain);
  EXPECT_EQ(got.tuning.interval, want.tuning.interval);
  EXPECT_EQ(got.title, want.title);
  EXPECT_EQ(got.autosave_folder, want.autosave_folder);
  EXPECT_EQ(got.autosave_png, want.autosave_png);
  EXPECT_EQ(got.peak_log, want.peak_log);
  EXPECT_EQ(got.utc, want.utc);
}

TEST(KeptSettings, EveryValueReadsBackExactlyAsWritten) {
  for (const KeptSettings& want : {Everything(), KeptSettings{}}) {
    KeptSettings got;
    got.tuning.mode = 3;  // replaced whole
    ASSERT_EQ(ParseKeptSettings(KeptSettingsText(want), got), std::nullopt);
    ExpectSame(got, want);
  }
}

TEST(KeptSettings, CommentsBlankLinesCrLfAndUnknownKeysAreFine) {
  KeptSettings got;
  ASSERT_EQ(ParseKeptSettings("# x\r\n\r\nscan_mode=9\r\nfuture_key=1\ncentre_hz=1000", got),
            std::nullopt);
  EXPECT_EQ(got.tuning.mode, 9);
  EXPECT_EQ(got.tuning.centre, 1000);
  EXPECT_FALSE(got.tuning.gain || got.title || got.utc);
}

TEST(KeptSettings, AnyBadLineRefusesTheWholeFileAndSaysWhere) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"scan_mode=12", "line 1: scan_mode must be a whole number from 0 to 11"},
      {"scan_mode=9\n\nscan_mode= 9", "line 3: scan_mode must be a whole number from 0 to 11"},
      {"centre_hz=4000", "line 1: centre_hz must be a frequency above 0 and below 4000"},
      {"centre_hz=1,5", "line 1: centre_hz must be a frequency above 0 and below 4000"},
      {"gain=10", "line 1: gain must be a whole number from -6 to 9"},
      {"interval=0", "line 1: interval must be a whole number of ticks from 1 to 40960"},
      {"autosave_format=gif", "line 1: autosave_format must be bmp or png"},
      {"utc=1", "line 1: utc must be yes or no"},
      {"title=a\\qb", "line 1: title has a broken \\ escape or a NUL byte"},
      {"title=ends\\", "line 1: title has a broken \\ escape or a NUL byte"},
      {"scan_mode=9\nwhat is this", "line 2: not a key=value line"},
      {"=9", "line 1: not a key=value line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    KeptSettings got;
    got.tuning.gain = 5;
    EXPECT_EQ(ParseKeptSettings(c.text, got), std::string(c.reason));
    EXPECT_EQ(got.tuning.gain, 5) << "changed by a refused text";
    EXPECT_FALSE(got.tuning.mode);
  }
  KeptSettings got;
  EXPECT_EQ(ParseKeptSettings(std::string("title=a\0b", 9), got),
            "line 1: title has a broken \\ escape or a NUL byte");
  EXPECT_EQ(ParseKeptSettings("title=" + std::string(256, 'x'), got),
            "line 1: title is longer than 255 characters");
}

class KeptSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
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
  std::string problem;
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, problem), KeptSettingsState::Absent);
  ASSERT_EQ(WriteKeptSettingsFile(path_, Everything()), std::nullopt);
  ASSERT_EQ(ReadKeptSettingsFile(path_, got, problem), KeptSettingsState::Read) << problem;
  ExpectSame(got, Everything());
  // Nothing left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(KeptSettingsFile, WhatIsNotASmallRegularFileIsRefusedWithoutWaiting) {
  std::string problem;
  KeptSettings got;
  // A pipe with no writer would hold a blocking open forever.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, problem), KeptSettingsState::Refused);
  EXPECT_EQ(problem, path_.string() + " is not a regular file");
  fs::remove(path_);
  fs::create_symlink("/dev/zero", path_);
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, problem), KeptSettingsState::Refused);
  fs::remove(path_);
  std::ofstream(path_) << std::string(kMaxKeptSettingsBytes + 1, '#');
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, problem), KeptSettingsState::Refused);
  EXPECT_NE(problem.find("not a settings file of ours"), std::string::npos) << problem;
  std::ofstream(path_) << "gain=99\n";
  EXPECT_EQ(ReadKeptSettingsFile(path_, got, problem), KeptSettingsState::Refused);
  EXPECT_EQ(problem, path_.string() + ", line 1: gain must be a whole number from -6 to 9");
  EXPECT_FALSE(got.tuning.gain);
}

}  // namespace
