#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hostile/program_case.h"

namespace {

using namespace program_case;

// Said of a settings file that is no file: at start-up, and when it is put aside at the end.
const std::vector<std::string> kNotAFileKeptAside = {
    "vennoscope: Cannot read %/bin/VENNOS.INI: not a regular file; the default settings are used.",
    "vennoscope: %/bin/VENNOS.INI could not be read; it is kept as %/bin/VENNOS.INI.bad."};

// Kept settings cut short by a power cut in the middle of their last line.
const std::string kHalfWritten = "scan_mode=9\ncentre_hz=1000\ntitle=Beacon\nutc=yes\ngai";

// The settings files as a station finds them after a crash, an edit or an attack.
const ProgramCase kCases[] = {
    // The settings file: never waited for, never read whole when it is no file.
    {.name = "APipeAsTheSettingsFile",
     .plant =
         [](PlantedFolder& folder) {
           EXPECT_EQ(::mkfifo(folder.Path("bin/VENNOS.INI").c_str(), 0600), 0);
           return std::vector<std::string>{"--duration", "1"};
         },
     .messages = kNotAFileKeptAside,
     .changed = {"bin/VENNOS.INI", "bin/VENNOS.INI.bad", "bin/vennoscope.conf"},
     .sound_card_may_fail = true,
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_TRUE(fs::is_fifo(folder.Path("bin/VENNOS.INI.bad")));
           EXPECT_EQ(ReadBytes(folder.Path("bin/VENNOS.INI")), " 8.00000000000000E+0003\r\n0\r\n");
         }},
    {.name = "ALinkToDevZeroAsTheSettingsFile",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_symlink("/dev/zero", folder.Path("bin/VENNOS.INI"));
           return std::vector<std::string>{"--duration", "1"};
         },
     .messages = kNotAFileKeptAside,
     .changed = {"bin/VENNOS.INI", "bin/VENNOS.INI.bad", "bin/vennoscope.conf"},
     .sound_card_may_fail = true,
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_EQ(fs::read_symlink(folder.Path("bin/VENNOS.INI.bad")), "/dev/zero");
         }},
    // A value that does not convert is said with the file it is in.
    {.name = "ABadRateInTheSettingsFileIsNamed",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), "80125\r\n0\r\n");
           return std::vector<std::string>{"--duration", "1"};
         },
     .messages = {"vennoscope: %/bin/VENNOS.INI: '80125' is not a sample rate from 4000 to 16000 "
                  "Hz; 8000 Hz stays in force.",
                  "vennoscope: %/bin/VENNOS.INI could not be read; it is kept as "
                  "%/bin/VENNOS.INI.bad."},
     .changed = {"bin/VENNOS.INI", "bin/VENNOS.INI.bad", "bin/vennoscope.conf"},
     .sound_card_may_fail = true},
    // The kept settings after a power cut: the good lines are used and kept,
    // the bad one is named, and the file as it was is put aside.
    {.name = "AHalfWrittenLineLosesNoOtherKeptSetting",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           WriteBytes(folder.Path("bin/vennoscope.conf"), kHalfWritten);
           return std::vector<std::string>{"--duration", "1"};
         },
     // The card never opened: nothing was observed.
     .status = 1,
     .messages = {"vennoscope: %/bin/vennoscope.conf, line 5: not a key=value line; the line is "
                  "skipped",
                  "vennoscope: SOUNDCARD: Invalid device",
                  "vennoscope: %/bin/vennoscope.conf had lines that could not be read; it is kept "
                  "as %/bin/vennoscope.conf.bad."},
     .changed = {"bin/vennoscope.conf", "bin/vennoscope.conf.bad"},
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_EQ(ReadBytes(folder.Path("bin/vennoscope.conf.bad")), kHalfWritten);
           const std::vector<std::string> lines =
               TextLines(ReadBytes(folder.Path("bin/vennoscope.conf")));
           for (const char* line : {"scan_mode=9", "centre_hz=1000", "title=Beacon", "utc=yes"})
             EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
         }},
    {.name = "AHalfWrittenLineInAHeadlessRunIsNamed",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           WriteBytes(folder.Path("bin/vennoscope.conf"), kHalfWritten);
           return std::vector<std::string>{"--headless", "--log", "%/peaks.csv", "--duration", "1"};
         },
     // The card never opened: nothing was observed.
     .status = 1,
     .messages = {"vennoscope: %/bin/vennoscope.conf, line 5: not a key=value line; the line is "
                  "skipped",
                  "vennoscope: SOUNDCARD: Invalid device", "vennoscope: no capture yet*",
                  "vennoscope: status *"},
     .changed = {"peaks.csv"}},
    // A later version's key survives this one; a Windows editor's byte order
    // mark costs nothing.
    {.name = "AnUnknownKeyAndAByteOrderMarkAreSaidAndKept",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           WriteBytes(folder.Path("bin/vennoscope.conf"),
                      "\xEF\xBB\xBFscan_mode=9\r\nfuture_key=a\\tb\r\n");
           return std::vector<std::string>{"--duration", "1"};
         },
     // The card never opened: nothing was observed.
     .status = 1,
     .messages = {"vennoscope: %/bin/vennoscope.conf begins with a byte order mark, which is "
                  "skipped",
                  "vennoscope: %/bin/vennoscope.conf, line 2: future_key is not a setting of "
                  "this version; the line is kept as it is",
                  "vennoscope: SOUNDCARD: Invalid device"},
     .changed = {"bin/vennoscope.conf"},
     .check =
         [](const PlantedFolder& folder) {
           const std::string kept = ReadBytes(folder.Path("bin/vennoscope.conf"));
           EXPECT_FALSE(kept.starts_with("\xEF\xBB\xBF"));
           const std::vector<std::string> lines = TextLines(kept);
           for (const char* line : {"scan_mode=9", "future_key=a\\tb"})
             EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
         }},
    // An installed program's folder takes no file, but its calibration is read.
    {.name = "AReadOnlyProgramFolderWithSettingsInIt",
     .plant =
         [](PlantedFolder&) {
           return std::vector<std::string>{"--duration", "1"};
         },
     .status = 1,
     .messages = {"vennoscope: SOUNDCARD: Invalid device"},
     .changed = {"config*"},
     .prepare = [](PlantedFolder& folder) -> std::optional<std::string> {
       if (::geteuid() != 0) {
         WriteBytes(folder.Path("bin/VENNOS.INI"), "8012.5\r\n2147483647\r\n");
         fs::permissions(folder.Path("bin"), fs::perms::owner_read | fs::perms::owner_exec);
         return std::nullopt;
       }
       // Root writes anywhere but on a read-only file system: the program
       // and its settings go on one, reached as bin.
       if (auto reason = folder.MountSmall("installed", 1 << 20, false)) return reason;
       fs::copy_file(VENNO_PROGRAM, folder.Path("installed/vennoscope"));
       WriteBytes(folder.Path("installed/VENNOS.INI"), "8012.5\r\n2147483647\r\n");
       fs::remove_all(folder.Path("bin"));
       fs::create_symlink("installed", folder.Path("bin"));
       return folder.RemountReadOnly("installed");
     },
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_EQ(ReadBytes(folder.Path("config/vennoscope/VENNOS.INI")), kBadDevice);
         }},
};

INSTANTIATE_TEST_SUITE_P(HostileSettings, ProgramTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
