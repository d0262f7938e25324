#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "display/peak_log.h"
#include "tests/app/process_gone.h"
#include "tests/audio/recording_test_files.h"
#include "tests/hostile/planted_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Longer than any case needs by far: a run still going then has hung.
constexpr auto kHung = 60s;

// A signal sent once the run shows the state it is meant to meet: when
// ready, given the folder and the lines on standard error so far, says so.
struct SignalWhen {
  int signal = SIGTERM;
  std::function<bool(const PlantedFolder& folder, const std::vector<std::string>& lines)> ready;
};

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  bool hung = false;
  std::vector<std::string> lines;  // standard error
};

// Runs the program as a user would, on the offscreen platform, with its
// configuration folder, home and runtime folder in the case's folder. A
// signal may be sent once the run is ready for it; a run that goes on past
// kHung is killed.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const PlantedFolder& folder,
                   const std::optional<SignalWhen>& signal = std::nullopt) {
  Outcome outcome;
  PlantedFolder scratch;  // standard error goes here, outside what is compared
  const std::string errors = scratch.Path("errors");
  const std::string runtime = scratch.Path("runtime");
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  // The sound libraries leak a little; the window's own tests check our code.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> settings = {
      "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder.Path("config"),
      "HOME=" + folder.Path("home"), "XDG_RUNTIME_DIR=" + runtime,
      "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& setting : settings)
      replaced = replaced || text.starts_with(setting.substr(0, setting.find('=') + 1));
    if (!replaced) environment.push_back(text);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> env;
  for (std::string& text : environment) env.push_back(text.data());
  env.push_back(nullptr);
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : arguments) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    return outcome;
  }
  const auto start = std::chrono::steady_clock::now();
  bool signalled = false;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (signal && !signalled && signal->ready(folder, TextLines(ReadBytes(errors)))) {
      ::kill(child, signal->signal);
      signalled = true;
    }
    if (now - start > kHung) {
      outcome.hung = true;
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.lines = TextLines(ReadBytes(errors));
  return outcome;
}

// The program, beside the settings file it reads: a hard link to the one
// built where the file system allows, else a copy.
std::string PlaceProgram(PlantedFolder& folder, const std::string& dir = "bin") {
  fs::create_directories(folder.Path(dir));
  const std::string program = folder.Path(dir + "/vennoscope");
  if (::link(VENNO_PROGRAM, program.c_str()) != 0) fs::copy_file(VENNO_PROGRAM, program);
  return program;
}

void Wav(const std::string& path, int seconds, int rate = 8000) {
  std::vector<double> samples(std::size_t(seconds) * rate);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.4 * std::sin(2 * std::numbers::pi * 1725 * double(i) / rate);
  WriteRecording(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, std::span<const double>(samples));
}

std::string WithFolder(std::string text, const std::string& folder) {
  for (std::size_t at = 0; (at = text.find('%', at)) != std::string::npos; at += folder.size())
    text.replace(at, 1, folder);
  return text;
}

// 16-bit silence after a second of tone, claiming nearly 4 GB of samples (74
// hours) without taking the room: no machine renders it while a test looks.
std::optional<std::string> LongRecording(const std::string& path) {
  Wav(path, 1);
  constexpr std::uint32_t kDataBytes = 0xFFFF0000u;
  PatchLittleEndian(path, 4, kDataBytes + 36, 4);
  PatchLittleEndian(path, 40, kDataBytes, 4);
  std::error_code error;
  fs::resize_file(path, 44 + std::uintmax_t(kDataBytes), error);
  if (error) return "the folder holds no file of 4 GB: " + error.message();
  return std::nullopt;
}

// What shows that a run is under way with its signal handling in place.
SignalWhen WhenSaid(int signal, std::string line) {
  return {signal, [line](const PlantedFolder& folder, const std::vector<std::string>& lines) {
            const std::string expected = WithFolder(line, folder.Root().string());
            return std::find(lines.begin(), lines.end(), expected) != lines.end();
          }};
}

// The window's log is written row by row: a row is a column drawn in its loop.
SignalWhen WhenLogged(int signal, std::string log) {
  return {signal, [log](const PlantedFolder& folder, const std::vector<std::string>&) {
            return TextLines(ReadBytes(folder.Path(log))).size() >= 2;
          }};
}

// A render's CSV temporary gets its first bytes once the rows no longer fit
// its buffer, in the loop over the samples.
SignalWhen WhenRenderWrites(int signal, std::string prefix) {
  return {signal, [prefix](const PlantedFolder& folder, const std::vector<std::string>&) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(folder.Root(), error)) {
              if (entry.path().filename().string().starts_with("." + prefix + "-peaks.csv.") &&
                  entry.file_size(error) > 0)
                return true;
            }
            return false;
          }};
}

// One hostile case for the whole program: what it plants and the command
// line it then gives, and what must come of it.
struct ProgramCase {
  const char* name;
  // Plants what the case needs (the program is already at bin/vennoscope)
  // and gives the arguments, "%" standing for the folder.
  std::function<std::vector<std::string>(PlantedFolder& folder)> plant;
  int status = 0;
  // The program's own lines on standard error ("Vennoscope: " or
  // "vennoscope: " and the message), "%" for the folder; other lines are the
  // toolkit's own notes and are not looked at.
  std::vector<std::string> messages = {};
  // Entries that may change, relative to the folder; one ending in "*" stands
  // for all that begin so.
  std::vector<std::string> changed = {};
  // Whether a run that does not open the sound card may say so (device 0 is
  // whatever this machine has).
  bool sound_card_may_fail = false;
  std::optional<SignalWhen> signal = std::nullopt;
  std::function<std::optional<std::string>(PlantedFolder& folder)> prepare = nullptr;
  std::function<void(const PlantedFolder& folder)> check = nullptr;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
  *out << c.name;
}

// What a terminal would act on in a line of standard error: a control
// character (C0, DEL or C1), or bytes that are not UTF-8, which a terminal
// not in UTF-8 may take for C1 controls. Empty when there is none.
std::string TerminalControlIn(const std::string& line) {
  const QString text = QString::fromUtf8(line);
  if (text.toUtf8().toStdString() != line) return "bytes that are not UTF-8";
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
      return "U+" + QString::number(c.unicode(), 16).toStdString();
  }
  return {};
}

class ProgramTest : public testing::TestWithParam<ProgramCase> {
 protected:
  PlantedFolder folder_;
};

TEST_P(ProgramTest, EndsOnItsOwnSaysWhatWentWrongAndChangesOnlyWhatItMay) {
  const ProgramCase& c = GetParam();
  const std::string root = folder_.Root().string();
  const std::string program = PlaceProgram(folder_);
  if (c.prepare) {
    if (const std::optional<std::string> reason = c.prepare(folder_)) GTEST_SKIP() << *reason;
  }
  std::vector<std::string> args = c.plant(folder_);
  for (std::string& arg : args) arg = WithFolder(arg, root);
  const PlantedFolder::Snapshot before = folder_.Take();

  const Outcome outcome = RunProgram(program, args, folder_, c.signal);
  ASSERT_FALSE(outcome.hung) << "still running after " << kHung.count() << " s";
  for (const std::string& line : outcome.lines)
    EXPECT_EQ(TerminalControlIn(line), "") << testing::PrintToString(line);

  std::vector<std::string> ours;
  bool sound_card_failed = false;
  for (const std::string& line : outcome.lines) {
    if (!line.starts_with("Vennoscope: ") && !line.starts_with("vennoscope: ")) continue;
    if (c.sound_card_may_fail && line.starts_with("Vennoscope: SOUNDCARD: ")) {
      sound_card_failed = true;
      continue;
    }
    ours.push_back(line);
  }
  // A run that never had its input observed nothing, and says so by its status.
  EXPECT_EQ(outcome.status, sound_card_failed ? 1 : c.status);
  std::vector<std::string> expected;
  for (const std::string& message : c.messages) expected.push_back(WithFolder(message, root));
  ASSERT_EQ(ours.size(), expected.size()) << testing::PrintToString(outcome.lines);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (expected[i].ends_with('*')) {
      EXPECT_TRUE(ours[i].starts_with(expected[i].substr(0, expected[i].size() - 1))) << ours[i];
    } else {
      EXPECT_EQ(ours[i], expected[i]);
    }
  }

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

// A command line refused for a value, before anything is read or written.
ProgramCase RefusedValue(const char* name, std::vector<std::string> args,
                         const std::string& message) {
  return {.name = name,
          .plant = [args](PlantedFolder&) { return args; },
          .status = 2,
          .messages = {"vennoscope: " + message}};
}

const std::string kBadDevice = " 8.01250000000000E+0003\r\n2147483647\r\n";
// Said of a settings file that is no file: at start-up, and when it is put aside at the end.
const std::vector<std::string> kNotAFileKeptAside = {
    "Vennoscope: Cannot read %/bin/VENNOS.INI: not a regular file; the default settings are used.",
    "Vennoscope: %/bin/VENNOS.INI could not be read; it is kept as %/bin/VENNOS.INI.bad."};

// Kept settings cut short by a power cut in the middle of their last line.
const std::string kHalfWritten = "scan_mode=9\ncentre_hz=1000\ntitle=Beacon\nutc=yes\ngai";

const ProgramCase kCases[] = {
    // Nothing waits for a person in an unattended run.
    {.name = "ARecordingThatCannotBeReplayedEndsTheRunAtOnce",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("rate0.wav"), 1);
           PatchLittleEndian(folder.Path("rate0.wav"), 24, 0, 4);
           return std::vector<std::string>{"--input", "%/rate0.wav", "--duration", "2"};
         },
     .status = 1,
     .messages = {"Vennoscope: %/rate0.wav has a sample rate of 0 Hz, outside 1000 to 768000 Hz"}},
    // A FIFO with no writer would hold the open for ever: refused at once.
    {.name = "AFifoAsTheInputOfAHeadlessRun",
     .plant =
         [](PlantedFolder& folder) {
           EXPECT_EQ(::mkfifo(folder.Path("f").c_str(), 0600), 0);
           return std::vector<std::string>{"--headless", "--input", "%/f", "--log", "%/x.csv",
                                           "--duration", "3"};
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
     .messages = {"Vennoscope: %/f is not a regular file"}},
    {.name = "AFifoToRender",
     .plant =
         [](PlantedFolder& folder) {
           EXPECT_EQ(::mkfifo(folder.Path("f").c_str(), 0600), 0);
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
           return std::vector<std::string>{"--headless", "--input", "%/rec.wav", "--autosave",
                                           "%/pictures", "--log", "%/peaks.csv"};
         },
     .messages = {"vennoscope: the input has ended", "vennoscope: status *"},
     .changed = {"pictures/*", "peaks.csv"},
     .check =
         [](const PlantedFolder& folder) {
           EXPECT_FALSE(fs::is_empty(folder.Path("pictures")));
           EXPECT_GT(TextLines(ReadBytes(folder.Path("peaks.csv"))).size(), 2u);
         }},
    // As a render: pictures that could not be written fail the run.
    {.name = "AHeadlessRunWhosePicturesFindNoRoomFails",
     .plant =
         [](PlantedFolder&) {
           return std::vector<std::string>{"--headless", "--demo", "--autosave", "%/pictures",
                                           "--duration", "2"};
         },
     .status = 1,
     .messages = {"vennoscope: Cannot write %/pictures/*", "vennoscope: status *"},
     .prepare = [](PlantedFolder& folder) { return folder.MountSmall("pictures", 16, false); }},
    {.name = "ASoundCardThatWillNotOpenIsToldAndTheRunEndsOnTimeAsAFailure",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           return std::vector<std::string>{"--duration", "1"};
         },
     .status = 1,
     .messages = {"Vennoscope: SOUNDCARD: Invalid device"},
     .changed = {"bin/vennoscope.conf"}},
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
     .messages = {"Vennoscope: %/bin/VENNOS.INI: '80125' is not a sample rate from 4000 to 16000 "
                  "Hz; 8000 Hz stays in force.",
                  "Vennoscope: %/bin/VENNOS.INI could not be read; it is kept as "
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
     .messages = {"Vennoscope: %/bin/vennoscope.conf, line 5: not a key=value line; the line is "
                  "skipped",
                  "Vennoscope: SOUNDCARD: Invalid device",
                  "Vennoscope: %/bin/vennoscope.conf had lines that could not be read; it is kept "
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
     .messages = {"Vennoscope: %/bin/vennoscope.conf begins with a byte order mark, which is "
                  "skipped",
                  "Vennoscope: %/bin/vennoscope.conf, line 2: future_key is not a setting of "
                  "this version; the line is kept as it is",
                  "Vennoscope: SOUNDCARD: Invalid device"},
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
     .messages = {"Vennoscope: SOUNDCARD: Invalid device"},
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
    // SIGHUP (a terminal or ssh session closed) ends the run as Quit does.
    {.name = "HangUpWritesTheLastPicture",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures"));
           return std::vector<std::string>{"--demo",     "--autosave", "%/pictures", "--log",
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
           return std::vector<std::string>{"--duration", "60"};
         },
     .status = 1,
     .messages = {"Vennoscope: SOUNDCARD: Invalid device"},
     .changed = {"bin/VENNOS.INI", "bin/vennoscope.conf"},
     .signal = WhenSaid(SIGHUP, "Vennoscope: SOUNDCARD: Invalid device"),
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
           return std::vector<std::string>{"--demo", "--log", "%/notes.csv", "--duration", "5"};
         },
     .status = 2,
     .messages = {"vennoscope: --log: Cannot add rows to %/notes.csv: its first line is not the "
                  "peak log's header time,peak_hz,peak_db,utc_time,centre_hz,scan_width_hz,fine_"
                  "peak_hz,noise_floor_db"}},
    {.name = "ALogWhoseLastRowWasCutShort",
     .plant =
         [](PlantedFolder& folder) {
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
             EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 7) << lines[i];
         }},
    {.name = "ALogNameWithANewline",
     .plant =
         [](PlantedFolder&) {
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
     .prepare = [](PlantedFolder& folder) {
       folder.StickyFolder("shared");
       fs::create_directory(folder.Path("theirs"));
       return folder.ForeignLink(folder.Path("theirs/peaks.csv"), "shared/peaks.csv");
     }},
    // A render stopped by a signal leaves nothing of its own behind.
    {.name = "ARenderStoppedBySigtermLeavesNoTemporary",
     .plant =
         [](PlantedFolder&) {
           return std::vector<std::string>{"--render", "%/long.wav", "--out", "%/out"};
         },
     .status = 128 + SIGTERM,
     .messages = {"vennoscope: stopped by a signal (Terminated) before the end of the recording; "
                  "no output written"},
     .signal = WhenRenderWrites(SIGTERM, "out"),
     .prepare = [](PlantedFolder& folder) { return LongRecording(folder.Path("long.wav")); }},
    // Whatever a value, a name or a command holds, what the program says of
    // it reaches a terminal as text: still recognisable, on one line, with
    // nothing in it that the terminal would act on.
    RefusedValue("AnEscapeInTheModesValue", {"--mode", "9\x1b[2J"},
                 "--mode must be a whole number from 0 to 11, not '9\\x1b[2J'"),
    RefusedValue("AnEscapeInTheCentresValue", {"--centre", "1000\x1b[2J"},
                 "--centre must be a frequency in Hz above 0 and below 4000, not "
                 "'1000\\x1b[2J'"),
    RefusedValue("ACarriageReturnInTheStartsValue",
                 {"--render", "%/a.wav", "--out", "%/out", "--start", "2026-12-17T07:00:00\r"},
                 "--start must be a local date and time as YYYY-MM-DDTHH:MM:SS, not "
                 "'2026-12-17T07:00:00\\r'"),
    RefusedValue("AnEscapeInTheJobsValue",
                 {"--render", "%/a.wav", "--out", "%/out", "--jobs", "2\x1b[2J"},
                 "--jobs must be a whole number of threads from 1 to 256, not '2\\x1b[2J'"),
    // CSI (here erasing the line) as U+009B in UTF-8, and as the one byte a
    // terminal not in UTF-8 takes.
    RefusedValue("AUtf8CsiInTheGainsValue", {"--gain", "9\xc2\x9bK"},
                 "--gain must be in dB from -60 to 90 in tens (or a step from -6 to 9), not "
                 "'9\\xc2\\x9bK'"),
    RefusedValue("ACsiByteInTheIntervalsValue", {"--interval", "9\x9bK"},
                 "--interval must be a whole number of ticks from 1 to 40960, not '9\\x9bK'"),
    RefusedValue("AnEscapeInTheRatesValue",
                 {"--headless", "--log", "%/peaks.csv", "--rate", "8000\x1b[2J"},
                 "--rate must be a sample rate from 4000 to 16000 Hz, not '8000\\x1b[2J'"),
    RefusedValue("AnEscapeInTheReferencesValue", {"--reference", "1000\x1b[2J@2"},
                 "--reference must be a frequency in Hz above 0 and below 4000, optionally "
                 "followed by @1 or @2 for the channel, not '1000\\x1b[2J@2'"),
    RefusedValue("AnEscapeInTheReferencesChannel", {"--reference", "1000@2\x1b[2J"},
                 "--reference's channel after @ must be 1 or 2, not '2\\x1b[2J'"),
    RefusedValue("ANewlineInTheDurationsValue", {"--duration", "1\nvennoscope: done"},
                 "--duration must be a number of seconds above 0, not '1\\nvennoscope: done'"),
    RefusedValue("AnEscapeAsAnOption", {"--\x1b[2J"}, "unknown option '--\\x1b[2J' (try --help)"),
    {.name = "AnEscapeInTheOnSaveProgramsName",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures"));
           return std::vector<std::string>{"--headless", "--demo",    "--autosave", "%/pictures",
                                           "--on-save",  "\x1b[2Jup", "--duration", "1"};
         },
     .messages = {"vennoscope: --on-save '\\x1b[2Jup' for %/pictures/*", "vennoscope: status *"},
     .changed = {"pictures/*"}},
    {.name = "AnEscapeInTheAutoSaveFoldersName",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures\x1b[2J"));
           return std::vector<std::string>{"--headless",        "--demo",    "--autosave",
                                           "%/pictures\x1b[2J", "--on-save", "false",
                                           "--duration",        "1"};
         },
     .messages = {"vennoscope: --on-save false for '%/pictures\\x1b[2J/*", "vennoscope: status *"},
     .changed = {"pictures\x1b[2J/*"}},
    // The program's folder is named by whoever installed it; the settings
    // files may have been edited by hand.
    {.name = "AnEscapeInTheProgramsFolderAndItsSettings",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), "abc\x1b[2J\r\n0\r\n");
           WriteBytes(folder.Path("bin/vennoscope.conf"), "\x1b[2J\n");
           return std::vector<std::string>{"--duration", "1"};
         },
     .messages = {"Vennoscope: '%/bin\\x1b[2J/vennoscope.conf', line 1: not a key=value line; the "
                  "line is skipped",
                  "Vennoscope: '%/bin\\x1b[2J/VENNOS.INI': 'abc\\x1b[2J' is not a valid floating "
                  "point value.",
                  "Vennoscope: '%/bin\\x1b[2J/VENNOS.INI' could not be read; it is kept as "
                  "'%/bin\\x1b[2J/VENNOS.INI.bad'.",
                  "Vennoscope: '%/bin\\x1b[2J/vennoscope.conf' had lines that could not be read; it "
                  "is kept as '%/bin\\x1b[2J/vennoscope.conf.bad'."},
     .changed = {"bin\x1b[2J/VENNOS.INI", "bin\x1b[2J/VENNOS.INI.bad",
                 "bin\x1b[2J/vennoscope.conf", "bin\x1b[2J/vennoscope.conf.bad"},
     .sound_card_may_fail = true,
     // The program finds its folder by its real path, past the link.
     .prepare = [](PlantedFolder& folder) -> std::optional<std::string> {
       fs::rename(folder.Path("bin"), folder.Path("bin\x1b[2J"));
       fs::create_symlink("bin\x1b[2J", folder.Path("bin"));
       return std::nullopt;
     }},
    // A hung --on-save command and whatever it started end with the run.
    {.name = "AnOnSaveCommandStillRunningAtTheEndIsStoppedWithWhatItStarted",
     .plant =
         [](PlantedFolder& folder) {
           fs::create_directory(folder.Path("pictures"));
           WriteBytes(folder.Path("hang.sh"),
                      "#!/bin/sh\nsleep 100000 &\necho $! >\"$(dirname \"$0\")/started\"\nwait\n");
           fs::permissions(folder.Path("hang.sh"), fs::perms::owner_all);
           return std::vector<std::string>{"--headless", "--demo",    "--autosave",
                                           "%/pictures", "--duration", "1",
                                           "--on-save",  "%/hang.sh", "--on-save-timeout",
                                           "2"};
         },
     .messages = {"vennoscope: --on-save %/hang.sh for %/pictures/*", "vennoscope: status *"},
     .changed = {"pictures/*", "started"},
     .check =
         [](const PlantedFolder& folder) {
           const std::string started = ReadBytes(folder.Path("started"));
           ASSERT_FALSE(started.empty());
           const pid_t pid = std::stoi(started);
           EXPECT_TRUE(AwaitProcessGone(pid)) << "what --on-save started lives on";
           if (!ProcessGone(pid)) ::kill(pid, SIGKILL);
         }},
    {.name = "ARenderRefusesOnSaveItWouldNotRun",
     .plant =
         [](PlantedFolder& folder) {
           Wav(folder.Path("night.wav"), 2);
           fs::create_directory(folder.Path("pictures"));
           return std::vector<std::string>{"--render",   "%/night.wav", "--out",    "%/night",
                                           "--autosave", "%/pictures",  "--on-save", "true"};
         },
     .status = 2,
     .messages = {"vennoscope: --on-save is for the window and --headless; a render's pictures "
                  "are all in DIR when it ends"}},
    // A card that will not open is said once, not at every retry.
    {.name = "AMissingSoundCardIsToldOnceNotAtEveryRetry",
     .plant =
         [](PlantedFolder& folder) {
           WriteBytes(folder.Path("bin/VENNOS.INI"), kBadDevice);
           return std::vector<std::string>{"--headless", "--log", "%/peaks.csv", "--duration",
                                           "7"};
         },
     // The card never opened: nothing was observed.
     .status = 1,
     .messages = {"vennoscope: SOUNDCARD: Invalid device",
                  "vennoscope: no capture yet; trying again every 5 seconds for 2 minutes, then "
                  "once a minute",
                  "vennoscope: status *"},
     .changed = {"peaks.csv"}},
};

INSTANTIATE_TEST_SUITE_P(Hostile, ProgramTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two renders into one prefix at once: each writes its own temporaries, so
// that rows never mix and neither removes what the other wrote; the three
// files in place afterwards are all of one run.
TEST(TwoRendersTest, IntoOnePrefixNeverMixOrDeleteEachOthersResults) {
  PlantedFolder folder;
  const std::string program = PlaceProgram(folder);
  Wav(folder.Path("short.wav"), 20);
  Wav(folder.Path("long.wav"), 40);
  // Rendered to its last sample, which is no number: it fails at the very end.
  std::vector<double> broken(30 * 8000, 0.25);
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
  std::vector<Outcome> outcomes(3);
  const char* inputs[] = {"short.wav", "long.wav", "broken.wav"};
  for (int i = 0; i < 3; ++i) {
    runs.emplace_back([&, i] {
      outcomes[i] =
          RunProgram(program, {"--render", folder.Path(inputs[i]), "--out", prefix}, folder);
    });
  }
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
  EXPECT_TRUE(same("short") || same("long"));
  // Nothing else is left: no temporary of any of them.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Root())) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("short-") && !name.starts_with("long-")) names.insert(name);
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"bin", "short.wav", "long.wav", "broken.wav",
                                   "out-dopplergram.bmp", "out-spectrum.bmp", "out-peaks.csv"}));
}

}  // namespace
