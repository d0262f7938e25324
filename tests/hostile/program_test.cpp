/*
 * Runs the program against awkward recordings, logs, folders and signals, and checks that each run
 * ends by itself with the right status, messages and file changes. A single parameterised test
 * body serves the table below and the settings table, which instantiates the same suite. Each row
 * supplies the planted files, the arguments and the expected results, and the body compares the
 * folder before and after the run. A separate test starts three renders at once on one output
 * prefix and compares what is left with renders made alone beforehand.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "display/message_prefix.h"
#include "display/peak_log.h"
#include "tests/hostile/program_case.h"

namespace {

using namespace program_case;

TEST_P(ProgramTest, EndsOnItsOwnSaysWhatWentWrongAndChangesOnlyWhatItMay) {
  const ProgramCase& c = GetParam();
  const std::string root = folder_.Root().string();
  // The path is fixed before prepare runs, so a prepare that replaces the bin folder must leave
  // the program reachable under the same path.
  const std::string program = PlaceProgram(folder_);
  if (c.prepare) {
    // A returned reason means that this machine cannot set the case up, and the test is skipped;
    // an empty optional lets it go on.
    if (const std::optional<std::string> reason = c.prepare(folder_)) GTEST_SKIP() << *reason;
  }
  // plant both creates the files and returns the arguments. The folder's path is filled in
  // afterwards, so "%/f" in a row becomes the file f inside this run's folder.
  std::vector<std::string> args = c.plant(folder_);
  for (std::string& arg : args) arg = WithFolder(arg, root);
  // Taken after prepare and plant, so that what they created counts as already there and only the
  // program's own changes show up later.
  const PlantedFolder::Snapshot before = folder_.Take();

  const Outcome outcome = RunProgram(program, args, folder_, c.signal);
  ASSERT_FALSE(outcome.hung) << "still running after " << kHung.count() << " s";
  // Scripts and the journal pick the program's lines out by their prefix.
  for (const std::string& line : outcome.lines) {
    // Checked on every line, including the toolkit and sound card lines that are dropped further
    // down. PrintToString escapes control characters, so a failure report does not send them to
    // the terminal.
    EXPECT_EQ(TerminalControlIn(line), "") << testing::PrintToString(line);
    EXPECT_TRUE(line.starts_with(kMessagePrefix)) << testing::PrintToString(line);
  }

  std::vector<std::string> ours;
  bool sound_card_failed = false;
  for (const std::string& line : outcome.lines) {
    // Only "qt: " or "qt." straight after the prefix marks a toolkit line; any other word
    // beginning with qt stays in and has to be expected by the row.
    const std::string toolkit = kMessagePrefix + std::string("qt");
    if (line.starts_with(toolkit + ": ") || line.starts_with(toolkit + ".")) continue;
    // Whether a card opens can differ between machines, so rows with this flag accept both
    // results. A failure seen here changes the expected status to 1, whatever the row says.
    // Without the flag the line counts like any other and must be listed in messages.
    if (c.sound_card_may_fail && line.starts_with("vennoscope: SOUNDCARD: ")) {
      sound_card_failed = true;
      continue;
    }
    ours.push_back(line);
  }
  // A run that never had its input observed nothing, and says so by its status.
  EXPECT_EQ(outcome.status, sound_card_failed ? 1 : c.status);
  std::vector<std::string> expected;
  for (const std::string& message : c.messages) expected.push_back(WithFolder(message, root));
  // Fatal on a mismatch, because the loop below indexes both lists with one counter. The printout
  // shows all lines, also those filtered out above.
  ASSERT_EQ(ours.size(), expected.size()) << testing::PrintToString(outcome.lines);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // Only a star at the very end is a wildcard: "vennoscope: status *" accepts any line that
    // begins with the 19 characters before the star. Order matters, as line i is compared with
    // message i.
    if (expected[i].ends_with('*')) {
      EXPECT_TRUE(ours[i].starts_with(expected[i].substr(0, expected[i].size() - 1))) << ours[i];
    } else {
      EXPECT_EQ(ours[i], expected[i]);
    }
  }

  // This works one way only: a change outside the list fails, but a listed name that did not
  // change passes. A row that needs a file to be written must say so in its check. An empty list
  // allows no change at all.
  for (const std::string& name : PlantedFolder::Changes(before, folder_.Take())) {
    bool allowed = false;
    for (const std::string& may : c.changed) {
      allowed = allowed || name == may ||
                (may.ends_with('*') && name.starts_with(may.substr(0, may.size() - 1)));
    }
    EXPECT_TRUE(allowed) << name << " changed";
  }
  if (c.check) c.check(folder_);
}

// Unattended runs, their inputs, signals and logs.
const ProgramCase kCases[] = {
    // Nothing waits for a person in an unattended run.
    {.name = "ARecordingThatCannotBeReplayedEndsTheRunAtOnce",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("rate0.wav"), 1);
           // Offset 24 of a WAV header holds the sample rate in four bytes. Only that field
           // becomes 0, so the refusal is about the rate and not about a broken header.
           PatchLittleEndian(folder.Path("rate0.wav"), 24, 0, 4);
           return std::vector<std::string>{"--input", "%/rate0.wav", "--duration", "2"};
         },
     .status = 1,
     .messages = {"vennoscope: %/rate0.wav has a sample rate of 0 Hz, outside 1000 to 768000 Hz"}},
    // A FIFO with no writer would hold the open for ever: refused at once.
    {.name = "AFifoAsTheInputOfAHeadlessRun",
     .plant =
         [](PlantedFolder& folder) {
           EXPECT_EQ(::mkfifo(folder.Path("f").c_str(), 0600), 0);
           return std::vector<std::string>{"--headless", "--input",    "%/f", "--log",
                                           "%/x.csv",    "--duration", "3"};
         },
     .status = 1,
     .messages = {"vennoscope: %/f is not a regular file"},
     .changed = {"x.csv"}},
    {.name = "AFifoAsTheInputOfTheWindow",
     .plant =
         [](PlantedFolder& folder) {
           EXPECT_EQ(::mkfifo(folder.Path("f").c_str(), 0600), 0);
           return std::vector<std::string>{"--input", "%/f", "--duration", "3"};
         },
     .status = 1,
     .messages = {"vennoscope: %/f is not a regular file"}},
    {.name = "AFifoToRender",
     .plant =
         [](PlantedFolder& folder) {
           EXPECT_EQ(::mkfifo(folder.Path("f").c_str(), 0600), 0);
           // The same refusal gives status 2 for a render but 1 for the two runs above. With no
           // changed list, no output may appear under the prefix either.
           return std::vector<std::string>{"--render", "%/f", "--out", "%/out"};
         },
     .status = 2,
     .messages = {"vennoscope: %/f is not a regular file"}},
    // A replay ends with its recording, the last picture written.
    {.name = "AHeadlessReplayEndsWithTheRecording",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("rec.wav"), 3);
           fs::create_directory(folder.Path("pictures"));
           // No --duration is given, so only the end of the recording can end this run; if it did
           // not, the run would be reported as hung.
           return std::vector<std::string>{"--headless", "--input", "%/rec.wav",  "--autosave",
                                           "%/pictures", "--log",   "%/peaks.csv"};
         },
     .messages = {"vennoscope: the input has ended", "vennoscope: status *"},
     .changed = {"pictures/*", "peaks.csv"},
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_FALSE(fs::is_empty(folder.Path("pictures")));
           // More than two lines means the header and at least two rows.
           EXPECT_GT(TextLines(ReadBytes(folder.Path("peaks.csv"))).size(), 2u);
         }},
    // As a render: pictures that could not be written fail the run.
    {.name = "AHeadlessRunWhosePicturesFindNoRoomFails",
     .plant =
         [](PlantedFolder&) {
           // The pictures folder is a tiny file system mounted by prepare, which runs before this;
           // where it cannot be mounted, the row is skipped.
           return std::vector<std::string>{"--headless", "--demo",     "--autosave",
                                           "%/pictures", "--duration", "2"};
         },
     .status = 1,
     .messages = {"vennoscope: Cannot write %/pictures/*", "vennoscope: status *"},
     .prepare = [](PlantedFolder& folder) { return folder.MountSmall("pictures", 16, false); }},
    {.name = "ASoundCardThatWillNotOpenIsToldAndTheRunEndsOnTimeAsAFailure",
     .plant =
         [](PlantedFolder& folder) {
           // This device setting makes the open fail on every machine, so the message and the
           // status are fixed here instead of using sound_card_may_fail.
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           return std::vector<std::string>{"--duration", "1"};
         },
     .status = 1,
     .messages = {"vennoscope: SOUNDCARD: Invalid device"},
     .changed = {"bin/vennoscope.conf"}},
    // SIGHUP (a terminal or ssh session closed) ends the run as Quit does.
    {.name = "HangUpWritesTheLastPicture",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures"));
           // The 60 seconds are only an upper limit: the signal is tied to the peak log and should
           // end the run well before.
           return std::vector<std::string>{"--demo",      "--autosave", "%/pictures", "--log",
                                           "%/peaks.csv", "--duration", "60"};
         },
     .changed = {"pictures/*", "peaks.csv"},
     .signal = WhenLogged(SIGHUP, "peaks.csv"),
     .check =
         [](const PlantedFolder& folder) { EXPECT_FALSE(fs::is_empty(folder.Path("pictures"))); }},
    {.name = "HangUpWritesTheSettings",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), "8012.5\r\n2147483647\r\n");
           // The signal waits for the sound card message, by which time the settings have been
           // read. The check then expects kBadDevice in the file that was planted with the rate as
           // 8012.5.
           return std::vector<std::string>{"--duration", "60"};
         },
     .status = 1,
     .messages = {"vennoscope: SOUNDCARD: Invalid device"},
     .changed = {"bin/VENNOS.INI", "bin/vennoscope.conf"},
     .signal = WhenSaid(SIGHUP, "vennoscope: SOUNDCARD: Invalid device"),
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_EQ(ReadBytes(folder.Path("bin/VENNOS.INI")), kBadDevice);
           EXPECT_TRUE(fs::is_regular_file(folder.Path("bin/vennoscope.conf")));
         }},
    // The peak log: never under another program's header, never glued to a
    // cut row, never named so that its message fakes another line.
    {.name = "AnotherProgramsCsvAsTheLog",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("notes.csv"), "date,value\n2026-12-17,3\n");
           // notes.csv is not in a changed list, so the refusal must also leave the file as it
           // was.
           return std::vector<std::string>{"--demo", "--log", "%/notes.csv", "--duration", "5"};
         },
     .status = 2,
     .messages = {"vennoscope: --log: Cannot add rows to %/notes.csv: its first line is not the "
                  "peak log's header time,peak_hz,peak_db,utc_time,centre_hz,scan_width_hz,fine_"
                  "peak_hz,noise_floor_db,mid_utc_time,snr_db,warm_up"}},
    // A log an earlier version began: said once, and its rows keep its columns.
    {.name = "AnEarlierVersionsLog",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("peaks.csv"), std::string(PeakLog::kEarlierHeader) + "\n");
           return std::vector<std::string>{"--demo", "--log", "%/peaks.csv", "--duration", "2"};
         },
     .messages = {"vennoscope: %/peaks.csv keeps its earlier columns (no mid_utc_time, snr_db or "
                  "warm_up); a new log file gets them"},
     .changed = {"peaks.csv"},
     .check =
         [](const PlantedFolder& folder) {
           const std::vector<std::string> lines = TextLines(ReadBytes(folder.Path("peaks.csv")));
           ASSERT_GT(lines.size(), 2u);
           EXPECT_EQ(lines[0], PeakLog::kEarlierHeader);
           // Seven commas make eight columns: the eleven of the present header less the three that
           // the message names.
           for (std::size_t i = 1; i < lines.size(); ++i)
             EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 7) << lines[i];
         }},
    {.name = "ALogWhoseLastRowWasCutShort",
     .plant =
         [](PlantedFolder& folder) {
           // The planted row has no newline at its end, so the program must end that line itself
           // before it adds a row.
           WriteBytes(folder.Path("peaks.csv"),
                      std::string(PeakLog::kHeader) + "\n2026-12-17T07:00:05.0");
           return std::vector<std::string>{"--demo", "--log", "%/peaks.csv", "--duration", "2"};
         },
     .changed = {"peaks.csv"},
     .check =
         [](const PlantedFolder& folder) {
           const std::vector<std::string> lines = TextLines(ReadBytes(folder.Path("peaks.csv")));
           ASSERT_GT(lines.size(), 3u);
           EXPECT_EQ(lines[1], "2026-12-17T07:00:05.0");
           for (std::size_t i = 2; i < lines.size(); ++i)
             EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 10) << lines[i];
         }},
    {.name = "ALogNameWithANewline",
     .plant =
         [](PlantedFolder&) {
           // Printed raw, the name would break the message into two lines, the second with a valid
           // prefix of its own. The expected text has the newline escaped, and the count of
           // messages would show a split.
           return std::vector<std::string>{"--demo", "--log", "%/missing/a\nvennoscope: b.csv",
                                           "--duration", "5"};
         },
     .status = 2,
     .messages = {"vennoscope: --log: Cannot write '%/missing/a\\nvennoscope: b.csv': No such "
                  "file or directory"}},
    // Another user's link in /tmp's kind of folder is not followed, whatever
    // the kernel's protected_symlinks says: nothing is created where it leads.
    {.name = "AnotherUsersLinkAsTheLogInAStickyFolder",
     .plant =
         [](PlantedFolder&) {
           return std::vector<std::string>{"--demo", "--log", "%/shared/peaks.csv", "--duration",
                                           "5"};
         },
     .status = 2,
     .messages = {"vennoscope: --log: Cannot write %/shared/peaks.csv: another user's link in a "
                  "sticky folder"},
     .prepare =
         [](PlantedFolder& folder) {
           folder.StickyFolder("shared");
           // The target's folder exists, so following the link would succeed in creating peaks.csv
           // there, and the comparison of the folder would report it.
           fs::create_directory(folder.Path("theirs"));
           return folder.ForeignLink(folder.Path("theirs/peaks.csv"), "shared/peaks.csv");
         }},
    // A render stopped by a signal leaves nothing of its own behind.
    {.name = "ARenderStoppedBySigtermLeavesNoTemporary",
     .plant =
         [](PlantedFolder&) {
           // The long recording gives the signal time to arrive while the render is still writing.
           // The status is 128 plus the signal's number, 143 for SIGTERM, and any temporary left
           // behind fails as a change that is not allowed.
           return std::vector<std::string>{"--render", "%/long.wav", "--out", "%/out"};
         },
     .status = 128 + SIGTERM,
     .messages = {"vennoscope: stopped by a signal (Terminated) before the end of the recording; "
                  "no output written"},
     .signal = WhenRenderWrites(SIGTERM, "out"),
     .prepare = [](PlantedFolder& folder) { return LongRecording(folder.Path("long.wav")); }},
};

// gtest needs these names to be unique within the table and made of letters, digits or
// underscores. The prefix must differ from the one the settings table uses for this suite.
INSTANTIATE_TEST_SUITE_P(Hostile, ProgramTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two renders into one prefix at once: each writes its own temporaries, so
// that rows never mix and neither removes what the other wrote; the three
// files in place afterwards are all of one run.
TEST(TwoRendersTest, IntoOnePrefixNeverMixOrDeleteEachOthersResults) {
  PlantedFolder folder;
  const std::string program = PlaceProgram(folder);
  // The two lengths differ so that their results differ too; a set of files mixed from both runs
  // would then match neither.
  Wav(folder.Path("short.wav"), 20);
  Wav(folder.Path("long.wav"), 40);
  // Rendered to its last sample, which is no number: it fails at the very end.
  std::vector<double> broken(30 * 8000, 0.25);
  // The recording is stored as float because PCM cannot hold a NaN. It is the last of 240000
  // samples, 30 seconds at 8000 Hz.
  broken.back() = std::nan("");
  WriteRecording(folder.Path("broken.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1,
                 std::span<const double>(broken));
  const std::string prefix = folder.Path("out");
  // Each alone, for comparison.
  for (const char* name : {"short", "long"}) {
    const Outcome alone = RunProgram(
        program, {"--render", folder.Path(name + std::string(".wav")), "--out", folder.Path(name)},
        folder);
    ASSERT_EQ(alone.status, 0) << testing::PrintToString(alone.lines);
  }

  std::vector<std::thread> runs;
  // Sized before any thread starts, so the vector never reallocates and each thread writes only
  // its own element. The index is captured by value because the loop goes on changing it.
  std::vector<Outcome> outcomes(3);
  const char* inputs[] = {"short.wav", "long.wav", "broken.wav"};
  for (int i = 0; i < 3; ++i) {
    runs.emplace_back([&, i] {
      outcomes[i] =
          RunProgram(program, {"--render", folder.Path(inputs[i]), "--out", prefix}, folder);
    });
  }
  // All threads must be joined before the outcomes are read, and before a failed check could
  // destroy a running thread.
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(outcomes[0].status, 0);
  EXPECT_EQ(outcomes[1].status, 0);
  EXPECT_EQ(outcomes[2].status, 1);

  // The three files are those of one of the two good runs, byte for byte.
  const auto same = [&](const std::string& alone) {
    for (const char* suffix : {"-dopplergram.bmp", "-spectrum.bmp", "-peaks.csv"}) {
      if (ReadBytes(prefix + suffix) != ReadBytes(folder.Path(alone) + suffix)) return false;
    }
    return true;
  };
  // Either good run may finish last and own the files, so both are accepted, but all three files
  // must come from the same one.
  EXPECT_TRUE(same("short") || same("long"));
  // Nothing else is left: no temporary of any of them.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Root())) {
    const std::string name = entry.path().filename().string();
    // The dash matters: the results rendered alone, such as short-peaks.csv, are left out, while
    // short.wav stays in the list.
    if (!name.starts_with("short-") && !name.starts_with("long-")) names.insert(name);
  }
  // Equality catches both a leftover temporary and a missing output. Only the top level is listed,
  // so the contents of bin are not looked at.
  EXPECT_EQ(names,
            (std::set<std::string>{"bin", "short.wav", "long.wav", "broken.wav",
                                   "out-dopplergram.bmp", "out-spectrum.bmp", "out-peaks.csv"}));
}

}  // namespace
